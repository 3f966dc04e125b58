/*
 * Turns the studio page's requests into answers. answer works in two steps: it parses the body and
 * any uploaded picture at once, then returns a closure that reads or changes the host. A GET gives
 * the state as JSON, a world's card, the running build's picture or one of the page's own files;
 * other methods name an action under "api/", which act carries out. Picture encoding is a third
 * step, the response's offMain closure, which holds its own data and no reference to the host. An
 * action that succeeds returns the state's version number, not the state.
 */
#include "core/App/Studio/StudioApi.h"

#include "core/App/Run/WallpaperWindow.h"
#include "core/App/Scenes/LakeScenes.h"
#include "core/App/Settings/Keys.h"
#include "core/App/Studio/StudioHost.h"
#include "core/Campus/KestrowMap.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "core/HalfWorld/PostEffect/PostFX.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/Lake/LakeArt.h"
#include "core/Sound/MoodSoundtrack.h"
#include "core/Studio/PhotoUpload.h"
#include "core/Studio/StudioPage.h"
#include "core/Voice/VoiceMoodController.h"
#include "platform/files/Files.h"
#include "platform/files/JsonText.h"
#include "platform/image/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace dioravel {

namespace {

using json = nlohmann::json;

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// kind added without a name. The empty string after it is for a value outside the enumeration.
const char* kindName(WallpaperWorld::Kind kind)
{
    switch (kind) {
    case WallpaperWorld::Kind::half:
        return "half";
    case WallpaperWorld::Kind::lake:
        return "lake";
    case WallpaperWorld::Kind::kestrowMap:
        return "kestrowMap";
    }
    return "";
}

// How a key row stands: "missing", "environment", "file" (in the file the card saves into) or
// "elsewhere" (another place the hosted model's key is looked for), with that place.
json keyState(const StudioHost& host, const Keys::StudioKey& key)
{
    // The row starts out as a missing key and is returned unchanged when no place is found below.
    json row { { "name", key.name }, { "title", key.title }, { "use", key.use }, { "origin", "missing" }, { "place", nullptr } };
    const VoiceMood::KeyPlaces places = host.keyPlaces();
    std::optional<VoiceMood::KeyPlace> place;
    // This key may lie in several places, so findKey searches them all; the other keys are looked
    // for only in the environment and the host's key file.
    if (key.name == "ANTHROPIC_API_KEY") {
        if (std::optional<VoiceMood::FoundKey> found = VoiceMood::findKey(places))
            place = found->place;
    } else if (Keys::Origin origin = Keys::origin(key.name, host.keyFile()); origin != Keys::Origin::missing) {
        // Both searches end in a KeyPlace, so the wording below is written once for all keys.
        place = origin == Keys::Origin::environment ? VoiceMood::KeyPlace::environment : VoiceMood::KeyPlace::rootFile;
    }
    if (!place)
        return row;
    row["origin"] = *place == VoiceMood::KeyPlace::environment ? "environment" : *place == VoiceMood::KeyPlace::rootFile ? "file"
                                                                                                                         : "elsewhere";
    // The environment's text names the variable to look for; other places describe themselves.
    row["place"] = *place == VoiceMood::KeyPlace::environment ? "the environment (" + std::string(key.name) + ")" : places.describe(*place);
    return row;
}

// The page reads the reason from "error": a 404 may carry {"error":"not found"}.
LocalResponse failure(int status, std::string message) { return LocalResponse::json(status, json { { "error", std::move(message) } }.dump()); }

// The version is read as it stands. Changes made by the action are published later, in a task that
// stateChanged posts, so the new state reaches the page by the server's stream and not by this
// answer.
LocalResponse done(const StudioHost& host) { return LocalResponse::json(200, json { { "version", host.version() } }.dump()); }

// A missing member and one of another type both give an empty string: {"id": 5} reads as "" and
// then fails the caller's own look-up.
std::string stringMember(const json& body, const char* name)
{
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A member that must be a Bool: none when it is missing or not one.
std::optional<bool> boolMember(const json& body, const char* name)
{
    auto found = body.find(name);
    return found != body.end() && found->is_boolean() ? std::optional(found->get<bool>()) : std::nullopt;
}

// No mood becomes JSON null, which keeps it apart from a mood that has a name.
json moodName(std::optional<ChatMood> mood) { return mood ? json(ChatMoods::name(*mood)) : json(nullptr); }

json moodState(const CurrentMood& current)
{
    return {
        { "mood", moodName(current.mood()) },
        { "score", current.score() },
        { "reason", current.reason() },
        { "text", current.text() },
        { "updated", current.updated() ? json(*current.updated()) : json(nullptr) },
    };
}

// A run without voice mood gives null for the whole block, where a silent listener still gives an
// object with "listening" false.
json voiceState(const VoiceMoodController* voice)
{
    if (!voice)
        return nullptr;
    return {
        { "listening", voice->listening() },
        { "transcript", voice->liveTranscript() },
        { "analyzing", voice->analyzing() },
        { "level", voice->level() },
        { "mood", moodName(voice->mood()) },
        { "score", voice->score() },
        { "reason", voice->reason() },
        { "lastHeard", voice->lastHeard() },
        { "failure", voice->failure() ? json(*voice->failure()) : json(nullptr) },
    };
}

// The Mood page's switches and slider: their answer, or none for any other action.
std::optional<LocalResponse> moodAction(StudioHost& host, std::string_view action, const json& body)
{
    // A missing or wrongly typed "on" is refused rather than read as false, so a malformed post
    // cannot switch tracking off.
    if (action == "tracking") {
        std::optional<bool> on = boolMember(body, "on");
        if (!on)
            return failure(400, "\"on\" must be true or false");
        host.tracking().setEnabled(*on);
        return done(host);
    }
    if (action == "voice") {
        std::optional<bool> on = boolMember(body, "on");
        if (!on)
            return failure(400, "\"on\" must be true or false");
        // The request was well formed but this run has nothing to switch, hence 409 and not 400.
        if (!host.setListening(*on))
            return failure(409, "this run has no voice mood");
        return done(host);
    }
    if (action == "volume") {
        auto value = body.find("value");
        // Whole numbers and fractions both pass; a number sent as text, such as "0.5" in quotes,
        // does not.
        if (value == body.end() || !value->is_number())
            return failure(400, "\"value\" must be a number");
        if (!host.setVolume(value->get<double>()))
            return failure(409, "this run has no soundtrack");
        return done(host);
    }
    if (action == "soundtrack") {
        // Without "on" the switch flips, as the tray menu's item does.
        std::optional<bool> on = boolMember(body, "on");
        if (!on)
            host.toggleSoundtrack();
        else if (!host.setSoundtrack(*on))
            return failure(409, "this run has no soundtrack");
        return done(host);
    }
    // None tells act that the action is not one of these, so it goes on to the key actions and
    // then to the 404.
    return std::nullopt;
}

// Characters as the user counts them: UTF-8 bytes that start one.
std::size_t characters(std::string_view text)
{
    // Continuation bytes have the form 10xxxxxx and are skipped. "né" is three bytes, 6E C3 A9; A9
    // masked with C0 is 80, so the count is 2.
    return std::size_t(std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string tooLong() { return "A description holds at most " + std::to_string(StudioModel::maxPromptCharacters) + " characters"; }

// Names must match exactly. act asks this before storeKey, so a request cannot write a name of its
// own choosing into the key file.
bool isStudioKey(std::string_view name)
{
    return std::ranges::any_of(Keys::studioKeys, [&](const Keys::StudioKey& key) { return key.name == name; });
}

// A made world's card in the light the wallpaper shows it in: through the grade of its light look,
// so that a night world's card is night too. Other worlds' pictures are as drawn.
Image inItsLight(const Theme& theme, const Image& picture)
{
    // An empty picture has no pixels to grade, and a look that PostFX does not apply to would
    // change nothing.
    if (!PostFX::applies(theme.spec) || picture.empty())
        return picture;
    const Light::Look look = WorldJudgement::of(theme.spec, 0).look;
    const PostFX::ShaderInputs inputs = PostFX::shaderInputs(PostFX::shaderUniforms(look, { float(picture.width), float(picture.height) }));
    // The grade reads one image and writes another of the same size, so the picture passed in,
    // which may be shared, stays as drawn.
    Image graded = Image::blank(picture.width, picture.height);
    PostFX::shadePlain(inputs, PostFX::TermTimes::all(0), picture, graded);
    return graded;
}

LocalResponse preview(const StudioHost& host, std::string_view file)
{
    // The id is what is left without the ending: "abc.png" asks for the world "abc", and "abc"
    // alone is a 404.
    constexpr std::string_view suffix = ".png";
    if (!file.ends_with(suffix))
        return failure(404, "no such picture");
    std::string id(file.substr(0, file.size() - suffix.size()));
    // The list must stay in a local: found points into it, and so does the theme read from it
    // below.
    std::vector<WallpaperWorld> worlds = host.worlds();
    auto found = std::ranges::find(worlds, id, &WallpaperWorld::id);
    if (found == worlds.end())
        return failure(404, "no world named " + id);
    LocalResponse response { 200, "image/png", {}, {} };
    // The theme is copied because the world list ends with this function, while the closure runs
    // later on another thread.
    std::optional<Theme> theme = found->theme() ? std::optional(*found->theme()) : std::nullopt;
    const WallpaperWorld::Kind kind = found->kind();
    // Drawing takes a moment: it is done on one of the server's workers, not the main one.
    response.offMain = [theme = std::move(theme), kind]() -> LocalResponse {
        // A world with a theme is drawn from that theme. Of those without one, the campus map has
        // its own picture and the rest take the lake's.
        Image picture = theme                          ? inItsLight(*theme, *HalfWorlds::previews().preview(*theme))
            : kind == WallpaperWorld::Kind::kestrowMap ? KestrowMap::shared().preview()
                                                       : LakeScenes::art().preview();
        auto png = ImageIO::encodePng(picture);
        // A failed encoding replaces the prepared 200 with a 500, since the closure returns a
        // whole response of its own.
        if (!png)
            return failure(500, png.error().message);
        return { 200, "image/png", std::string(png->begin(), png->end()), {} };
    };
    return response;
}

// The running build's latest picture, encoded on one of the server's workers.
LocalResponse buildPreview(const StudioModel& model)
{
    // The shared pointer keeps this picture alive for the worker even when the model moves on to a
    // newer one.
    std::shared_ptr<const Image> picture = model.worldPreview();
    if (!picture)
        return failure(404, "no world is being built");
    LocalResponse response { 200, "image/png", {}, {} };
    response.offMain = [picture = std::move(picture)]() -> LocalResponse {
        auto png = ImageIO::encodePng(*picture);
        if (!png)
            return failure(500, png.error().message);
        return { 200, "image/png", std::string(png->begin(), png->end()), {} };
    };
    return response;
}

// Runs on the main queue, where the host and its model may be changed. Branches that refuse return
// at once; those that fall out of the chain end in done.
LocalResponse act(StudioHost& host, std::string_view action, const json& body)
{
    StudioModel& model = host.model();
    if (action == "select-world") {
        std::string id = stringMember(body, "id");
        std::vector<WallpaperWorld> worlds = host.worlds();
        auto found = std::ranges::find(worlds, id, &WallpaperWorld::id);
        // The id is looked up in the current list, so a page with an outdated list gets a 404
        // instead of selecting a world that has gone.
        if (found == worlds.end())
            return failure(404, "no world named " + id);
        model.selectWorld(*found);
    } else if (action == "delete-world") {
        // The host alone decides what may be deleted; an unknown id and a built-in world get the
        // same answer.
        if (!host.deleteWorld(stringMember(body, "id")))
            return failure(400, "only a world made in the studio can be deleted");
    } else if (action == "prompt" || action == "make-world") {
        // The page sends its sentence along with the make: the keystrokes' own posts may still be
        // on their way, or arrive out of order, and the world must be made from what the user sees.
        auto text = body.find("text");
        // Without a text the two actions differ: "prompt" clears the sentence, while "make-world"
        // builds from the one the model already has.
        if (text != body.end() && text->is_string()) {
            // The limit is in characters, not bytes, and a text exactly at the limit passes. A
            // longer one is refused before the model is touched, so the old sentence stays and no
            // build starts.
            if (characters(text->get_ref<const std::string&>()) > StudioModel::maxPromptCharacters)
                return failure(400, tooLong());
            model.setWorldPrompt(text->get<std::string>());
        } else if (action == "prompt") {
            model.setWorldPrompt({});
        }
        if (action == "make-world")
            model.makeWorld();
    } else if (action == "clear-photos") {
        model.clearWorldImages();
    } else if (action == "organize") {
        model.organize();
    } else if (action == "errand") {
        auto on = body.find("on");
        // The order matters: the value is read as a Bool only after the type test has passed.
        // setErrand refuses an unknown name and a run without desktop sorting alike.
        if (on == body.end() || !on->is_boolean() || !host.setErrand(stringMember(body, "name"), on->get<bool>()))
            return failure(400, "no such errand switch");
    } else if (action == "pause") {
        host.togglePause();
    } else if (auto answered = moodAction(host, action, body)) {
        return *answered;
    } else if (action == "save-key" || action == "remove-key") {
        std::string name = stringMember(body, "name");
        if (!isStudioKey(name))
            return failure(400, "not a key the studio keeps");
        // Removing a key is storing an empty value. A refusal by the host comes back with status
        // 200 and a "failure" text beside the version, unlike the malformed requests above.
        std::optional<std::string> failed = host.storeKey(name, action == "save-key" ? stringMember(body, "value") : "");
        if (failed)
            return LocalResponse::json(200, json { { "version", host.version() }, { "failure", *failed } }.dump());
    } else {
        return failure(404, "no such action");
    }
    return done(host);
}

}

// The views returned here point to string literals, which last for the whole run; a text put
// together on the spot would be gone before the caller read it.
std::string_view StudioApi::about(const WallpaperWorld& world)
{
    if (world.kind() == WallpaperWorld::Kind::kestrowMap)
        return "The campus map, seen from above: Organize puts course folders on its buildings";
    const Theme* theme = world.theme();
    // The map kind was dealt with first, so this line is for worlds drawn from a theme with a
    // baked layout.
    if (theme && theme->spec.layout == WorldSpec::Layout::baked)
        return "The campus up close, for the avatar to walk its paths";
    return {};
}

// Builds the complete state each time, so the page can replace what it has and need not merge. It
// is both the answer to a GET of "state" and what StudioHost publishes, and it must run on the
// main queue because it reads live parts of the host.
json StudioApi::state(const StudioHost& host)
{
    const StudioModel& model = host.model();
    json worlds = json::array();
    for (const WallpaperWorld& world : host.worlds()) {
        const Theme* theme = world.theme();
        // "made" uses the same test as deleteWorld, a generated layout, so it marks the worlds
        // that "delete-world" accepts.
        worlds.push_back({
            { "id", world.id() },
            { "name", world.name() },
            { "kind", kindName(world.kind()) },
            { "made", theme && theme->spec.layout == WorldSpec::Layout::generated },
            { "showing", world == model.world() },
            { "about", about(world) },
        });
    }
    json keys = json::array();
    for (const Keys::StudioKey& key : Keys::studioKeys)
        keys.push_back(keyState(host, key));
    json setup = json::array();
    for (const SetupChecks::Check& check : host.setup().results())
        setup.push_back({ { "id", check.id }, { "title", check.title }, { "ok", check.ok }, { "detail", check.detail } });
    const MoodSoundtrack* soundtrack = host.soundtrack();
    const DesktopSortSettings* sorting = host.sorting();
    // Null stands for a part this run lacks or a value that is not there: "soundtrack" is null
    // without a soundtrack but false when there is one switched off. Pictures are not included;
    // "worldPreview" is only a count, and the picture itself comes from "build-preview.png".
    return {
        { "version", host.version() },
        { "showingNames", model.showingNames() },
        { "world", model.world().id() },
        { "worlds", std::move(worlds) },
        { "worldPrompt", model.worldPrompt() },
        { "promptLimit", StudioModel::maxPromptCharacters },
        { "makingWorld", model.makingWorld() },
        { "worldStatus", model.worldStatus() ? json(*model.worldStatus()) : json(nullptr) },
        { "worldImages", model.worldImages().size() },
        { "canMakeWorld", model.canMakeWorld() },
        { "worldPreview", model.worldPreview() ? json(model.previewCount()) : json(nullptr) },
        { "worldStage", model.worldStage() },
        { "courses", model.courses() },
        { "readingSchedule", model.readingSchedule() },
        { "scheduleStatus", model.scheduleStatus() },
        { "organizing", model.organizing() },
        { "organizeLines", model.organizeLines() },
        { "errands", sorting ? json { { "allowed", sorting->errandsAllowed() }, { "autoSort", sorting->autoSort() }, { "manualErrands", sorting->manualErrands() } } : json(nullptr) },
        { "modelStatus", WorldPrompt::modelStatus() },
        { "keys", std::move(keys) },
        { "keyFile", Keys::shownPath(host.keyFile().file()) },
        { "setup", std::move(setup) },
        { "paused", WallpaperWindow::userPaused },
        { "soundtrack", soundtrack ? json(soundtrack->enabled()) : json(nullptr) },
        { "volume", host.soundtrackSettings() ? json(host.soundtrackSettings()->volume()) : json(nullptr) },
        { "mood", moodState(host.currentMood()) },
        { "watcher", { { "tracking", host.tracking().enabled() }, { "running", host.tracking().watcherRunning() } } },
        { "voice", voiceState(host.voice()) },
    };
}

LocalServer::MainPart StudioApi::answer(StudioHost& host, LocalRequest request)
{
    // Wraps an answer that is known already in the closure form the server expects.
    auto answered = [](LocalResponse response) { return [response = std::move(response)] { return response; }; };
    if (request.method == "GET") {
        // The path is moved into the closure because the request ends with this call, before the
        // closure runs.
        return [&host, path = std::move(request.path)] {
            if (path == "state")
                return LocalResponse::json(200, state(host).dump());
            if (path == "build-preview.png")
                return buildPreview(host.model());
            constexpr std::string_view previews = "preview/";
            if (std::string_view(path).starts_with(previews))
                return preview(host, std::string_view(path).substr(previews.size()));
            // Page files are tried last, so the names above win over a page file of the same name.
            if (auto file = StudioPage::file(path))
                return LocalResponse { 200, std::string(file->contentType), std::string(file->bytes), {} };
            return failure(404, "not found");
        };
    }
    // "api/pause" gives the action "pause"; a path outside "api/" is refused before its body is
    // parsed.
    constexpr std::string_view api = "api/";
    if (!std::string_view(request.path).starts_with(api))
        return answered(failure(404, "not found"));
    std::string action = request.path.substr(api.size());
    auto body = JsonText::parse(request.body);
    // An object is asked for even by actions that read no member, such as "pause", so the code
    // after this can call find without another test.
    if (!body || !body->is_object())
        return answered(failure(400, "the body is not a JSON object"));
    if (action == "add-photo" || action == "schedule") {
        std::string name = stringMember(*body, "name");
        // The picture is read here, off the main queue. The shared pointer lets the closure, whose
        // own captures are constant, still move the result out. A picture that could not be read
        // travels on as an error, which the host reports.
        auto photo = std::make_shared<Result<PhotoUpload>>(PhotoUpload::read(name, stringMember(*body, "data")));
        return [&host, action = std::move(action), name = std::move(name), photo] {
            std::optional<std::string> failed = action == "add-photo" ? host.addPhoto(name, std::move(*photo))
                                                                      : host.readSchedule(name, std::move(*photo));
            return failed ? failure(400, *failed) : done(host);
        };
    }
    return [&host, action = std::move(action), body = std::move(*body)] { return act(host, action, body); };
}

}

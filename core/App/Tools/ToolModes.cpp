/*
 * Picks the command-line mode that was asked for, runs it through the callbacks in ToolServices
 * and turns the outcome into an exit status. runBeforeConsent and runAfterFlags are the two entry
 * points, one on each side of the consent step; an absent result means that no mode ran and the
 * start goes on. The modes check their arguments before calling the service that does the work,
 * and report through Log.
 */
#include "core/App/Tools/ToolModes.h"

#include "core/Errands/DesktopSort.h"
#include "platform/base/Log.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace dioravel::ToolModes {

namespace fs = std::filesystem;

namespace {

constexpr int success = 0;
constexpr int failure = 1;

// The soundtrack's moods, in their declaration order.
constexpr std::array<std::string_view, 8> soundtrackMoods {
    "happy", "excited", "love", "calm", "neutral", "sad", "anxious", "angry"
};
constexpr double soundtrackIntensity = 0.8;
constexpr double angryThunderEvery = 4.0;

// Returns the failure status itself, so that a mode can log and leave in one statement.
int notAvailable(std::string_view mode, std::string_view part)
{
    Log::line(std::string(mode) + " is not available yet: this build has no " + std::string(part) + ".");
    return failure;
}

// The number with `decimals` digits after the point, rounded as printf rounds (to the nearest,
// on the exact binary value).
std::string fixed(double value, int decimals)
{
    // The first call only measures and the second writes. The extra byte in the second call is the
    // string's own terminator, and max keeps a negative error result from becoming a huge size.
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(std::size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return text;
}

bool saysYes(std::string_view answer)
{
    // Blank input ends as an empty view: npos + 1 wraps to 0 in the second trim. " Yes\n" becomes
    // "yes", while a bare Enter is not a yes, as the [y/N] prompt promises.
    const std::size_t first = answer.find_first_not_of(" \t\r\n");
    answer = first == std::string_view::npos ? std::string_view() : answer.substr(first);
    answer = answer.substr(0, answer.find_last_not_of(" \t\r\n") + 1);
    std::string word = Text::lowercased(answer);
    return word == "y" || word == "yes";
}

// What a yes starts, said in the question: the auto sort of the Desktop's loose files, now when a
// wallpaper runs, else when it starts. Nothing when there is nothing to sort.
std::string whatFollows(const ToolServices& services)
{
    // Without the callback the count is 0, and the question is asked with no promise of a sort.
    const std::size_t files = services.filesToSort ? services.filesToSort() : 0;
    if (files == 0)
        return "";
    std::string folders;
    const std::span<const DesktopSort::Rule> rules = DesktopSort::rules();
    // Nothing goes before the first folder, " and " before the last and ", " before the others, so
    // three folders read "A, B and C".
    for (std::size_t i = 0; i < rules.size(); ++i)
        folders.append(i == 0 ? "" : i + 1 == rules.size() ? " and "
                                                           : ", ")
            .append(rules[i].folder);
    const std::string sorted = std::to_string(files) + (files == 1 ? " loose file" : " loose files") + " into " + folders;
    const bool running = services.otherWallpapers && !services.otherWallpapers().empty();
    return running ? " It will now sort " + sorted + "." : " The wallpaper will sort " + sorted + " when it starts.";
}

// The consent to errands on the Desktop: given at once in a terminal, else where to give it.
int askAccessibility(const ToolServices& services)
{
    // A status from this callback ends the mode at once; an absent one means this process carries
    // on with the question.
    if (services.becomeResponsible) {
        if (auto status = services.becomeResponsible())
            return *status;
    }
    if (!services.errandsAllowed || !services.allowErrands)
        return notAvailable("--ask-accessibility", "desktop errands");
    if (services.errandsAllowed()) {
        Log::line("Desktop errands are on for dioravel.");
        return success;
    }
    // There is no answer either when no terminal callback exists or when the callback returns
    // nothing. Both lead to the instructions below, with status 0.
    std::optional<std::string> answer = services.askInTerminal
        ? services.askInTerminal("Let dioravel move files on your Desktop?" + whatFollows(services) + " [y/N] ")
        : std::nullopt;
    if (!answer) {
        Log::line("Desktop errands are off for dioravel. To allow them, switch on \"Let the avatar move files on my "
                  "Desktop\" in the studio's Errands card (dioravel-core --studio), or run dioravel-core "
                  "--ask-accessibility in a terminal and answer y.");
        return success;
    }
    // Anything but y or yes leaves the setting untouched, and the status is still success.
    if (saysYes(*answer)) {
        services.allowErrands();
        Log::line("Desktop errands are on for dioravel.");
    } else {
        Log::line("Asked. Switch on \"Let the avatar move files on my Desktop\" in the studio's Errands card "
                  "(dioravel-core --studio), or answer y to dioravel-core --ask-accessibility in a terminal.");
    }
    return success;
}

int quitAll(const ToolServices& services)
{
    // The list is taken once before the requests go out, so the number logged is of processes
    // asked, not of processes that have ended.
    std::vector<pid_t> others = services.otherWallpapers();
    for (pid_t pid : others)
        services.terminate(pid);
    const std::size_t elsewhere = services.wallpapersElsewhere ? services.wallpapersElsewhere() : 0;
    // The display is mentioned only when copies run elsewhere: "Asked 2 Dioravel process(es) on
    // this display to quit; 1 on other displays left running." against "Asked 2 Dioravel
    // process(es) to quit."
    const std::string onThisDisplay = elsewhere ? " on this display" : "";
    const std::string leftRunning = elsewhere ? "; " + std::to_string(elsewhere) + " on other displays left running." : ".";
    if (others.empty())
        Log::line("No Dioravel wallpapers running" + onThisDisplay + leftRunning);
    else
        Log::line("Asked " + std::to_string(others.size()) + " Dioravel process(es)" + onThisDisplay + " to quit" + leftRunning);
    return success;
}

constexpr double longestRender = 3600; // an hour of sound is 1.2 GB of samples: longer is a slip

// The whole text as a finite number of seconds above zero and at most an hour: a render of no
// length, of a negative length, of an endless or absurd one is refused rather than attempted.
std::optional<double> parseSeconds(std::string_view text)
{
    double seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars accepts "inf" and "nan", hence the isfinite test. The end test refuses "90s";
    // "1e3" passes as 1000, and 3600 itself is allowed.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds <= 0
        || seconds > longestRender)
        return std::nullopt;
    return seconds;
}

std::string moodList()
{
    std::string list;
    for (std::size_t i = 0; i < soundtrackMoods.size(); ++i)
        list.append(i ? "|" : "").append(soundtrackMoods[i]);
    return list;
}

// The usage line, then what is wrong with the call on a line of its own when there is more to say.
int soundtrackUsage(std::optional<std::string> why = std::nullopt)
{
    Log::line("--soundtrack-render needs <" + moodList() + "> <seconds> <out.wav>");
    if (why)
        Log::line(*why);
    return failure;
}

// Every argument is checked before any work: a slip gets the usage line and status 1, as a failed
// write does.
int soundtrackRender(const Arguments& arguments, std::size_t index, const ToolServices& services)
{
    // The mood, length and output path follow the flag at index + 1 to index + 3, so the last of
    // these must lie inside the arguments.
    if (index + 3 >= arguments.size())
        return soundtrackUsage();
    // The mood matches in any letter case, while the error message quotes the word as it was
    // typed.
    std::string wanted = Text::lowercased(arguments[index + 1]);
    auto mood = std::find(soundtrackMoods.begin(), soundtrackMoods.end(), wanted);
    if (mood == soundtrackMoods.end())
        return soundtrackUsage("\"" + arguments[index + 1] + "\" is no mood.");
    std::optional<double> seconds = parseSeconds(arguments[index + 2]);
    if (!seconds)
        return soundtrackUsage("\"" + arguments[index + 2] + "\" is no length: give the seconds as a number above 0 and at most 3600.");
    if (!services.renderSoundtrack)
        return notAvailable("--soundtrack-render", "soundtrack synthesizer");

    // Only "angry" gets a thunder interval; other moods pass 0.
    SoundtrackRequest request { std::string(*mood), soundtrackIntensity, *seconds,
        *mood == "angry" ? angryThunderEvery : 0.0, fs::path(arguments[index + 3]) };
    Result<double> synthesis = services.renderSoundtrack(request);
    if (!synthesis) {
        Log::line("Couldn't write " + request.output.string() + ": " + synthesis.error().message);
        return failure;
    }
    // An 8-second render that took 0.4 s reads "8.0 s", "0.40 s" and "5.0% of real time". Lengths
    // from 10 seconds up lose their decimal. The division is sound because parseSeconds refuses 0.
    Log::line("Wrote " + request.output.string() + ": " + fixed(request.seconds, request.seconds < 10 ? 1 : 0)
        + " s of " + request.mood + " in " + fixed(*synthesis, 2) + " s of synthesis ("
        + fixed(*synthesis / request.seconds * 100, 1) + "% of real time).");
    return success;
}

int renderPreviews(const ToolServices& services)
{
    if (!services.madeWorldIds || !services.worldLibraryFolder || !services.drawPreview)
        return notAvailable("--render-previews", "library of made worlds");
    std::vector<std::string> ids = services.madeWorldIds();
    fs::path folder = services.worldLibraryFolder();
    std::size_t drawn = 0;
    for (const std::string& id : ids) {
        const fs::path file = folder / "previews" / (id + ".png");
        std::error_code error;
        // A preview already on disk is kept, so a repeated run draws only the missing ones. If the
        // check itself fails, exists returns false and the preview is drawn.
        if (fs::exists(file, error))
            continue;
        services.drawPreview(id);
        // The drawing keeps a picture it cannot store in memory, without a word: ask the disk.
        if (!fs::exists(file, error)) {
            Log::line("the preview of " + id + " could not be written to " + file.string());
            // One failed preview does not stop the others or change the exit status; it is just
            // left out of the count.
            continue;
        }
        ++drawn;
        Log::line("preview " + std::to_string(drawn) + ": " + id);
    }
    // The first number counts all made worlds, including those skipped: with five worlds, three of
    // them already drawn and one write failing, it reports 5 and 1.
    Log::line(std::to_string(ids.size()) + " made worlds, " + std::to_string(drawn) + " previews drawn into "
        + folder.string() + "/previews");
    return success;
}

int returnFolders(const ToolServices& services)
{
    if (!services.returnFolders)
        return notAvailable("--return-folders", "course organizer");
    std::vector<std::string> lines = services.returnFolders();
    if (lines.empty()) {
        Log::line("Nothing to move.");
        return success;
    }
    std::string joined;
    for (const std::string& line : lines)
        joined.append(joined.empty() ? "" : "\n").append(line);
    // The lines are joined first so that they reach the log as a single message.
    Log::line(joined);
    return success;
}

int organize(const Arguments& arguments, std::size_t index, const ToolServices& services)
{
    if (!services.organize)
        return notAvailable("--organize", "course organizer");
    std::optional<fs::path> image;
    // The image is optional, and a following word that starts with "--" is taken as the next
    // option, not as a path.
    if (index + 1 < arguments.size() && !arguments[index + 1].starts_with("--"))
        image = fs::path(arguments[index + 1]);
    return services.organize(image);
}

}

std::optional<int> runBeforeConsent(const Arguments& arguments, const ToolServices& services)
{
    if (arguments.has("--ask-accessibility"))
        return askAccessibility(services);
    if (arguments.has("--quit-all"))
        return quitAll(services);
    // The test is whether an index is present, not its value, so a flag at index 0 still counts.
    if (auto index = arguments.indexOf("--soundtrack-render"))
        return soundtrackRender(arguments, *index, services);
    if (arguments.has("--render-previews"))
        return renderPreviews(services);
    if (arguments.has("--return-folders"))
        return returnFolders(services);
    if (auto index = arguments.indexOf("--organize"))
        return organize(arguments, *index, services);
    return std::nullopt;
}

// These are the modes that runAfterFlags handles; a mode added there needs a matching entry here
// if it is to skip consent too.
bool skipsConsent(const Arguments& arguments) { return arguments.has("--export") || arguments.has("--errand-probe"); }

std::optional<int> runAfterFlags(const Arguments& arguments, const RunFlags& flags, const ToolServices& services)
{
    if (arguments.has("--errand-probe")) {
        if (!services.errandProbe)
            return notAvailable("--errand-probe", "desktop errands");
        // The probe hands back no status, so the mode reports success once it returns.
        services.errandProbe(flags.startAvatarFolder);
        return success;
    }
    auto output = arguments.flagValue("--export");
    if (!output)
        return std::nullopt;
    // Both services are required before the path is looked at, although a single call uses just
    // one of them.
    if (!services.exportArt || !services.exportRender)
        return notAvailable("--export", "export of renders");
    // The ending picks the kind of export in any letter case: "Wall.PNG" is one rendered picture,
    // while "art" is a folder for the placeholder files.
    if (Text::lowercased(*output).ends_with(".png"))
        return services.exportRender(*output, flags);
    return services.exportArt(*output);
}

}

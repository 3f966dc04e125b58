#include "core/Sound/MoodSoundtrack.h"
#include "core/Studio/CurrentMood.h"
#include "platform/audio/NullAudioDevice.h"
#include "tests/core/App/Studio/StudioBrowserFixture.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

double realNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// Numbers within a billionth, the rest exactly.
bool near(const json& got, const json& wanted)
{
    if (got.is_number() && wanted.is_number())
        return std::abs(got.get<double>() - wanted.get<double>()) < 1e-9;
    if (got.is_array() && wanted.is_array()) {
        if (got.size() != wanted.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (!near(got[i], wanted[i]))
                return false;
        }
        return true;
    }
    return got == wanted;
}

// The Mood page with a soundtrack on a silent output; the test's clock keeps pace with real time,
// so the page sees the mood file as the running program would.
class StudioMoodPageInBrowser : public dioravel::testing::StudioBrowserFixture {
protected:
    void SetUp() override
    {
        ownSoundtrack = std::make_unique<MoodSoundtrack>(MoodSoundtrack::Services { defaults, queue, random, [] { return std::make_unique<NullAudioDevice>(); } });
        soundtrack = ownSoundtrack.get();
        clockFollows = true;
        StudioBrowserFixture::SetUp();
    }
    void TearDown() override
    {
        StudioBrowserFixture::TearDown();
        ownSoundtrack.reset();
    }

    // Written whole under a new name and renamed over the file, as a careful writer does.
    void writeMood(const json& mood)
    {
        fs::path fresh = moodFile().string() + ".new";
        std::ofstream(fresh) << mood.dump();
        fs::rename(fresh, moodFile());
    }
    static void showMoodPage(test::WebDriver& browser)
    {
        browser.click(*browser.find("#tab-mood"));
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('page-mood').hidden;"));
    }
    // The mean colour over the middle of the orb's inside, 0 ... 255 per channel.
    // The mean colour of the orb's middle, as a script function.
    static constexpr const char* orbMean = "function orbMean() { const c = document.querySelector('#orb .orb-body'); const w = c.width, h = c.height;"
                                           "const d = c.getContext('2d').getImageData(w * 0.3, h * 0.3, w * 0.4, h * 0.4).data;"
                                           "const sum = [0, 0, 0]; for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += d[i + k];"
                                           "return sum.map(v => Math.round(v / (d.length / 4))); }";

    static json orbColour(test::WebDriver& browser) { return browser.script(std::string(orbMean) + "return orbMean();"); }
    // Whether the orb's fade ended and the browser plays its frames again, within WebDriver::waitSeconds.
    static bool orbFaded(test::WebDriver& browser)
    {
        return browser.waitFor("const a = document.getElementById('orb').getAnimations({ subtree: true });"
                               "return a.length === 5 && a.every(x => x.playState === 'running');");
    }
    // Written from the browser's steps: the studio reads it at its next look, brought forward.
    void changeMood(const std::optional<json>& mood)
    {
        if (mood)
            writeMood(*mood);
        else
            fs::remove(moodFile());
        skipAhead(CurrentMood::interval);
    }

    ScriptedRandom random;
    std::unique_ptr<MoodSoundtrack> ownSoundtrack;
};

TEST_F(StudioMoodPageInBrowser, TheOrbCrossFadesBetweenTheMoodsOfTheMoodFile)
{
    writeMood({ { "mood", "calm" }, { "score", 0.4 }, { "reason", "easy plans" }, { "text", "See you at the lake" }, { "updated", realNow() - 125 } });
    inBrowser([&](test::WebDriver& browser) {
        showMoodPage(browser);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'Relaxation';"));
        EXPECT_EQ(browser.script("return [...document.querySelectorAll('#mood-bar > *')].map(e => e.dataset.icon || e.textContent);"),
            (json { "snowflake", "Calm", "+0.40", "", "light snow", "", "2 minutes ago" }));
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .meter-dot').style.left;"), "32.2px");
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .weather').title;"), "easy plans");
        EXPECT_EQ(browser.script("return document.getElementById('latest').innerText;"), "\u201cSee you at the lake\u201d\neasy plans");
        EXPECT_EQ(browser.script("return document.getElementById('orb').getAttribute('aria-label');"), "Mood orb: Relaxation");
        EXPECT_EQ(browser.script("return document.querySelector('#soundtrack-card .style-line').textContent;"), "soft pads and a music box");
        EXPECT_EQ(browser.script("return document.getElementById('imessage').innerText.replace(/\\s+/g, ' ').trim();"),
            "Off until an outside message watcher writes Not running");
        EXPECT_EQ(browser.script("const box = document.getElementById('tracking'); return [box.checked, box.disabled];"), (json { false, true }))
            << "no watcher: the switch is off and waits";
        EXPECT_TRUE(orbFaded(browser));
        json calm = orbColour(browser);
        EXPECT_TRUE(shot(browser, "mood-calm"));

        // The page samples its own orb from the moment it shows the new mood: on a loaded machine
        // every round trip from here could land after the 1.5 s fade had ended.
        browser.script(std::string(orbMean) + "window.orbSamples = []; window.orbSampler = setInterval(() => {"
                                              "if (document.getElementById('headline').textContent === 'Anger') window.orbSamples.push(orbMean()); }, 20);"
                                              "return true;");
        changeMood(json { { "mood", "angry" }, { "score", -0.9 }, { "reason", "late again" }, { "text", "Where are you?" } });
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'Anger';"));
        EXPECT_TRUE(shot(browser, "mood-fading"));
        EXPECT_TRUE(orbFaded(browser));
        json angry = orbColour(browser);
        json fading = browser.script("clearInterval(window.orbSampler); return window.orbSamples;");
        ASSERT_TRUE(fading.is_array() && !fading.empty()) << fading;
        EXPECT_TRUE(shot(browser, "mood-angry"));
        EXPECT_GT(calm[2].get<int>(), calm[0].get<int>()) << calm << ": calm is blue";
        EXPECT_GT(angry[0].get<int>(), angry[2].get<int>()) << angry << ": anger is red";
        auto samples = fading.get<std::vector<json>>();
        EXPECT_TRUE(std::ranges::any_of(samples, [&](const json& colour) { return colour != calm && colour != angry; }))
            << fading << ": mid-fade is neither end";
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .score').textContent;"), "-0.90");

        changeMood(std::nullopt);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'No reading';"));
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .small-name').textContent;"), "No mood yet");
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .icon').dataset.icon;"), "questionmark.circle");
        EXPECT_EQ(browser.script("return document.querySelector('#soundtrack-card .style-line').textContent;"), "");
        EXPECT_TRUE(orbFaded(browser));
        EXPECT_TRUE(shot(browser, "mood-none"));
    });
}

TEST_F(StudioMoodPageInBrowser, TheVolumeSliderAndPlaySwitchSetTheSoundtrack)
{
    inBrowser([&](test::WebDriver& browser) {
        showMoodPage(browser);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('volume').value === '0.6';"));
        auto slider = browser.find("#volume");
        ASSERT_TRUE(slider);
        browser.click(*slider);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('volume').value !== '0.6';"));
        browser.type(*browser.find("#volume"), "\xee\x80\x91"); // the Home key: the slider's left end
        EXPECT_TRUE(browser.waitFor("return document.getElementById('volume').value === '0';"));
        browser.type(*browser.find("#volume"), "\xee\x80\x94"); // the Right key: one step up
        EXPECT_TRUE(browser.waitFor("return Number(document.getElementById('volume').value) > 0;"));
        EXPECT_TRUE(shot(browser, "soundtrack"));
        browser.click(*browser.find("#play"));
        EXPECT_TRUE(browser.waitFor("return document.getElementById('volume').disabled && !document.getElementById('play').checked;"));
    });
    EXPECT_GT(soundtrack->volume(), 0);
    EXPECT_LT(soundtrack->volume(), 0.6);
    EXPECT_EQ(defaults.number(MoodSoundtrack::volumeKey), soundtrack->volume());
    EXPECT_FALSE(soundtrack->enabled());
    EXPECT_EQ(defaults.boolean(MoodSoundtrack::enabledKey), false);
}

TEST_F(StudioMoodPageInBrowser, TheOrbAndMoodBarMathsHoldTheirTables)
{
    struct Case {
        const char* expression;
        json expected;
    };
    const Case cases[] = {
        // Palettes: 8-bit colours over 255; no mood, or a name that is no mood, gives the idle one.
        { "Orb.ring('calm').blobs[0]", { 0x1F / 255.0, 0xB5 / 255.0, 0xD6 / 255.0 } },
        { "Orb.ring('angry').core", { 1.0, 0xC2 / 255.0, 0xA8 / 255.0 } },
        { "[Orb.ring('sad').speed, Orb.ring('sad').glow]", { 0.45, 0.35 } },
        { "[Orb.ring(null).speed, Orb.ring(null).glow]", { 0.4, 0.3 } },
        { "Orb.ring('constructor') === Orb.ring(null) && Orb.ring('SAD') === Orb.ring(null)", true },
        { "Object.keys(Orb.palettes).every(k => Orb.palettes[k].blobs.length === 3)", true },
        // The fade: 1.5 s along a smoothstep; a new orb shows its palette at once.
        { "[0, 0.375, 0.75, 1.5, 9, -1].map(t => Orb.fadeWeight(0, t))", { 0.0, 0.15625, 0.5, 1.0, 1.0, 0.0 } },
        { "Orb.fadeWeight(-Infinity, 0)", 1.0 },
        { "Orb.mix(Orb.ring('calm'), Orb.ring('angry'), 0.5).speed", (0.6 + 1.7) / 2 },
        { "Orb.mix(Orb.ring('calm'), Orb.ring('angry'), 0).core", { 0xCF / 255.0, 0xF8 / 255.0, 1.0 } },
        // A change during a fade starts from the blended look; a change to no mood fades to idle.
        { "(() => { const o = Orb.on(document.createElement('div')); o.shown('calm', 0, 0); o.shown('angry', 0, 10);"
          "  const mid = o.paletteAt(10.75); o.shown(null, 0, 10.75);"
          "  return [o.paletteAt(10.75).speed - mid.speed, o.paletteAt(12.25).speed, mid.speed]; })()",
            { 0.0, 0.4, (0.6 + 1.7) / 2 } },
        { "(() => { const o = Orb.on(document.createElement('div')); o.shown('love', 0, 5); return o.paletteAt(5).speed; })()", 0.9 },
        // Energy from the score's size, at most 1.
        { "[0, 0.5, 1, -3].map(Orb.energy)", { 0.75, 1.0, 1.25, 1.25 } },
        // The phase clock: the first tick stands still, a long gap counts 0.1 s.
        { "(() => { const c = new Orb.Clock(); return [c.tick(10, 2), c.tick(10.05, 2), c.tick(15, 2), c.tick(15.02, 1)]; })()",
            { 0.0, 0.1, 0.3, 0.32 } },
        // The orb's radius follows the shorter side; its blobs start at their own angles.
        { "Orb.layout(300, 100, 0, 1, 1).r", 40.0 },
        { "Orb.layout(100, 100, 0, 1, 1).blobs.map(b => b.angle)", { 0.0, 0.6 * 2.1, 0.6 * 4.2 } },
        { "Orb.layout(100, 100, 0, 1, 1).halo", 50.0 },
        // The mood bar: the signed score and where the meter's dot stands.
        { "[0.5, -0.4, 0, 2, -1].map(Mood.signed)", { "+0.50", "-0.40", "+0.00", "+2.00", "-1.00" } },
        { "[0.5, -1, 1, 2, 0].map(Mood.dotOffset)", { 34.5, 0.0, 46.0, 69.0, 23.0 } },
        { "[5, 59, 120, 3 * 3600, 2 * 86400, -3].map(Mood.relative)",
            { "5 seconds ago", "59 seconds ago", "2 minutes ago", "3 hours ago", "2 days ago", "in 3 seconds" } },
        { "['headline', 'icon', 'weather', 'style'].map(k => Mood.about('neutral')[k])", { "Unfocused", "cloud.fill", "snowfall", "quiet ambient pad" } },
        { "['headline', 'icon', 'weather', 'style'].map(k => Mood.about(null)[k])", { "No reading", "questionmark.circle", "", "" } },
        { "['calm', 'excited'].map(m => Mood.about(m).style)", { "soft pads and a music box", "upbeat dance" } },
        { "Object.keys(Mood.moods).map(Mood.title)", { "Happy", "Excited", "Love", "Calm", "Neutral", "Sad", "Anxious", "Angry" } },
    };
    inBrowser([&](test::WebDriver& browser) {
        for (const Case& test : cases) {
            json got = browser.script(std::string("return ") + test.expression + ";");
            EXPECT_TRUE(near(got, test.expected)) << test.expression << "\n  gives " << got << "\n  wanted " << test.expected;
        }
    });
}

// Between fades the browser plays the orb's frames, 30 a second, laid out a stretch ahead from its
// phase at the mood's pace, and the page draws nothing; each frame puts every piece where the
// orb's layout says. A fade is drawn by the page on the orb's own clock, and the browser takes
// over again at the new pace.
TEST_F(StudioMoodPageInBrowser, TheBrowserPlaysTheOrbsFramesBetweenFades)
{
    struct Case {
        const char* mood; // JavaScript: a mood name or null
        double score;
        double pace; // phase a second: the palette's speed times the score's energy
    };
    const Case cases[] = {
        { "'excited'", 1, 1.9 * 1.25 },
        { "'calm'", 0.4, 0.6 * 0.95 },
        { "'sad'", 0, 0.45 * 0.75 },
        { "null", -3, 0.4 * 1.25 },
    };
    std::string moods = "[";
    for (const Case& c : cases)
        moods += std::string("[") + c.mood + ", " + std::to_string(c.score) + ", " + std::to_string(c.pace) + "],";
    moods += "]";
    inBrowser([&](test::WebDriver& browser) {
        browser.script("window.moods = " + moods + "; window.orbs = moods.map(([mood, score]) => {"
                                                   "  const element = document.createElement('div'); element.style.cssText = 'position: relative; width: 132px; height: 132px';"
                                                   "  document.body.append(element); const orb = Orb.on(element); const now = performance.now() / 1000;"
                                                   "  orb.shown(mood, score, now); orb.visible(true, now); return { orb, element }; });"
                                                   "window.moving = (element) => element.getAnimations({ subtree: true });"
                                                   "window.pieces = (element) => [element.querySelector('.orb-halo'), element.querySelector('.orb-core'), ...element.querySelectorAll('.orb-blob')];"
                                                   // The largest distance, over every piece, between a transform it is given and the layout.
                                                   "window.offFromLayout = (element, transformOf, at) => {"
                                                   "  const wanted = [[1.25 * at.r, at.halo / (1.25 * at.r), 0, 0, 0], [at.r, at.core / at.r, 0, 0, 0],"
                                                   "    ...at.blobs.map((blob) => { const grown = blob.size / (1.15 * at.r);"
                                                   "      return [blob.size / 2, grown * Math.cos(blob.angle), grown * Math.sin(blob.angle), blob.x - at.c.x, blob.y - at.c.y]; })];"
                                                   "  return Math.max(...pieces(element).map((piece, i) => { const [reach, a, b, e, f] = wanted[i];"
                                                   "    const m = new DOMMatrix(transformOf(piece));"
                                                   "    return Math.max(Math.abs(m.a - a) * reach, Math.abs(m.b - b) * reach, Math.abs(m.e - e), Math.abs(m.f - f)); })); };");
        // The orb plays once the page has laid it out.
        ASSERT_TRUE(browser.waitFor("return orbs.every(({ element }) => moving(element).length === 5 && moving(element).every(a => a.playState === 'running'));"));
        // The stretch played from where the orb stands, at its pace, 20 s of frames 1/30 s apart.
        json got = browser.script(
            "return orbs.map(({ orb, element }, i) => { const [mood, score, pace] = moods[i];"
            "  const now = performance.now() / 1000; orb.visible(false, now); orb.visible(true, now); const from = orb.phase();"
            "  const strength = Orb.energy(score);"
            "  const keyframes = pieces(element).map(p => p.getAnimations()[0].effect.getKeyframes());"
            "  const off = [1, 600].map(k => offFromLayout(element, (piece) => keyframes[pieces(element).indexOf(piece)][k].transform,"
            "    Orb.layout(132, 132, from + pace * k / 30, Orb.ring(mood).glow, strength)));"
            "  return [orb.framesDrawn(), Math.max(...off),"
            "    moving(element).map(a => a.effect.getComputedTiming().duration / (a.effect.getKeyframes().length - 1))]; });");
        ASSERT_EQ(got.size(), std::size(cases));
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i][0], 0) << cases[i].mood << ": the page drew no frame";
            EXPECT_LT(got[i][1].get<double>(), 0.01) << cases[i].mood << " at " << cases[i].score << ": pixels";
            EXPECT_EQ(got[i][2].size(), 5u);
            for (const json& gap : got[i][2])
                EXPECT_NEAR(gap.get<double>(), 1000.0 / 30, 1e-9) << cases[i].mood << ": frames 1/30 s apart";
        }

        // Hidden, the orb holds still; shown after a long gap it moves on by 0.1 s worth, as after
        // a long gap between frames, and the stretch it plays then puts every piece of every
        // frame where the layout says.
        json gap = browser.script(
            "const { orb, element } = orbs[0]; orb.visible(false, 1000); const held = orb.phase();"
            "const still = moving(element).length === 0 && offFromLayout(element, (piece) => getComputedStyle(piece).transform,"
            "  Orb.layout(132, 132, held, Orb.ring('excited').glow, Orb.energy(1))) < 0.01;"
            "orb.visible(true, 1005); const from = orb.phase(); const keyframes = pieces(element).map(p => p.getAnimations()[0].effect.getKeyframes());"
            "const strength = Orb.energy(1), pace = Orb.ring('excited').speed * strength;"
            "const off = [1, 300, 600].map(k => offFromLayout(element, (piece) => keyframes[pieces(element).indexOf(piece)][k].transform,"
            "  Orb.layout(132, 132, from + pace * k * Orb.frameSeconds, Orb.ring('excited').glow, strength)));"
            "return [still, from - held, Math.max(...off)];");
        EXPECT_EQ(gap[0], true) << "hidden, nothing plays and the orb stands as it stood";
        EXPECT_NEAR(gap[1].get<double>(), 0.1 * cases[0].pace, 1e-9);
        EXPECT_LT(gap[2].get<double>(), 0.01) << "pixels";

        // A new score changes the pace without a fade.
        json rescored = browser.script(
            "const { orb, element } = orbs[0]; const before = orb.framesDrawn(); orb.shown('excited', 0, performance.now() / 1000);"
            "const from = orb.phase(); const strength = Orb.energy(0), pace = Orb.ring('excited').speed * strength;"
            "const keyframes = pieces(element).map(p => p.getAnimations()[0].effect.getKeyframes());"
            "return [orb.framesDrawn() - before, offFromLayout(element, (piece) => keyframes[pieces(element).indexOf(piece)][600].transform,"
            "  Orb.layout(132, 132, from + pace * 20, Orb.ring('excited').glow, strength))];");
        EXPECT_EQ(rescored[0], 0);
        EXPECT_LT(rescored[1].get<double>(), 0.01) << "pixels";

        // The page's own frames, on the orb's clock, put every piece where the layout says too,
        // the core's size following the score.
        json placed = browser.script(
            "const { orb, element } = orbs[1]; const now = performance.now() / 1000; orb.shown('calm', 1, now);"
            "orb.visible(false, now); const held = orb.phase();"
            "for (let k = 0; k <= 400; k++) orb.frame(2000 + k / 10);"
            "const at = Orb.layout(132, 132, orb.phase(), Orb.ring('calm').glow, Orb.energy(1));"
            "return [orb.phase() - held, offFromLayout(element, (piece) => getComputedStyle(piece).transform, at)];");
        // The first frame after the hold moves 0.1 s worth, as does each of the other 400.
        EXPECT_NEAR(placed[0].get<double>(), 40.1 * 0.6 * 1.25, 1e-9);
        EXPECT_LT(placed[1].get<double>(), 0.01) << "pixels";

        // At the end of a stretch the next one goes on from where it ends.
        json ending = browser.script("const { orb, element } = orbs[3]; window.lastStretch = moving(element)[0];"
                                     "for (const a of moving(element)) a.currentTime = a.effect.getComputedTiming().endTime - 100;"
                                     "return orb.phase();");
        ASSERT_TRUE(browser.waitFor("const a = moving(orbs[3].element); return a.length === 5 && !a.includes(lastStretch) && a.every(x => x.playState === 'running');"));
        double onward = browser.script("return orbs[3].orb.phase();").get<double>() - ending.get<double>();
        EXPECT_GE(onward, 0);
        EXPECT_LT(onward, cases[3].pace);

        // The sad orb turns calm: the page draws the fade, at most 30 frames a second, then the
        // browser plays the orb again.
        json fading = browser.script("const { orb, element } = orbs[2]; window.fadeFrom = orb.framesDrawn();"
                                     "orb.shown('calm', 0, performance.now() / 1000); return moving(element).length;");
        EXPECT_EQ(fading, 0);
        ASSERT_TRUE(browser.waitFor("const a = moving(orbs[2].element); return a.length === 5 && a.every(x => x.playState === 'running');"));
        double faded = browser.script("return orbs[2].orb.framesDrawn() - fadeFrom;");
        EXPECT_GE(faded, 10) << "the fade's frames";
        EXPECT_LE(faded, 1.5 * 30 + 2) << "the fade's frames";
    });
}

// The page's main-thread time and all its process's time (the compositor's thread among them) per
// second of wall time over a few seconds, read from the browser's performance timeline, and the
// frames a script counted meanwhile.
struct PageCost {
    double share = 0;
    double processShare = 0;
    double framesPerSecond = 0;
};

PageCost pageCost(test::WebDriver& browser, double seconds, const std::string& frames)
{
    auto metric = [](const json& metrics, const char* name) {
        for (const json& entry : metrics["metrics"]) {
            if (entry["name"] == name)
                return entry["value"].get<double>();
        }
        return 0.0;
    };
    browser.devtools("Performance.enable");
    json before = browser.devtools("Performance.getMetrics");
    double framesBefore = browser.script("return " + frames + ";");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    json after = browser.devtools("Performance.getMetrics");
    double framesAfter = browser.script("return " + frames + ";");
    double elapsed = metric(after, "Timestamp") - metric(before, "Timestamp");
    auto share = [&](const char* name) { return (metric(after, name) - metric(before, name)) / elapsed; };
    return { share("ThreadTime"), share("ProcessTime"), (framesAfter - framesBefore) / elapsed };
}

std::string loadAverage()
{
    std::ifstream loadFile("/proc/loadavg");
    std::string load;
    std::getline(loadFile, load);
    return load;
}

// The fastest orb, measured beside what any page pays: an empty page, and an empty page whose
// timer wakes it 30 times a second. Run it alone on a quiet machine for the figures that count:
// --gtest_filter='*ThirtyFrames*' --gtest_repeat=3.
TEST_F(StudioMoodPageInBrowser, TheOrbHoldsThirtyFramesASecondOnLittleOfACore)
{
    writeMood({ { "mood", "excited" }, { "score", 1 } });
    constexpr double seconds = 5;
    constexpr double referenceSeconds = 3;
    const std::string moving = "const a = document.getElementById('orb').getAnimations({ subtree: true });";
    PageCost orb;
    PageCost emptyPage;
    PageCost emptyLoop;
    double pageFrames = -1;
    double displayPace = 0;
    bool pictureMoved = false;
    bool hiddenHolds = false;
    std::string loadBefore = loadAverage();
    inBrowser([&](test::WebDriver& browser) {
        showMoodPage(browser);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'Excitement';"));
        ASSERT_TRUE(browser.waitFor(moving + "return a.length === 5 && a.every(x => x.playState === 'running');"));
        double drawnBefore = browser.script("return Mood.orb().framesDrawn();");
        orb = pageCost(browser, seconds, "0");
        pageFrames = browser.script("return Mood.orb().framesDrawn();").get<double>() - drawnBefore;
        // The browser shows the orb's frames at its display's pace, read after the measure from the
        // middle gap between a second of display frames (a loaded machine that holds the browser
        // back now and then lengthens a few gaps, not this), and two pictures a moment apart differ.
        browser.script("window.displayTimes = []; const count = (time) => { displayTimes.push(time); requestAnimationFrame(count); };"
                       "requestAnimationFrame(count);");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        displayPace = browser.script("const gaps = displayTimes.slice(1).map((time, k) => time - displayTimes[k]).sort((a, b) => a - b);"
                                     "return gaps.length > 0 ? 1000 / gaps[Math.floor(gaps.length / 2)] : 0;");
        json box = browser.script("const r = document.getElementById('orb').getBoundingClientRect();"
                                  "return { x: r.x, y: r.y, width: r.width, height: r.height, scale: 1 };");
        json before = browser.devtools("Page.captureScreenshot", { { "clip", box } });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        json after = browser.devtools("Page.captureScreenshot", { { "clip", box } });
        pictureMoved = before.contains("data") && after.contains("data") && before["data"] != after["data"];

        // Hidden, the orb holds still.
        browser.click(*browser.find("#tab-desktop"));
        hiddenHolds = browser.script(moving + "return a.length === 0;");

        browser.open("about:blank");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        emptyPage = pageCost(browser, referenceSeconds, "0");
        browser.script("window.loopFrames = 0; let due = performance.now();"
                       "const step = () => { window.loopFrames += 1; const now = performance.now(); due += 1000 / 30;"
                       "  if (due < now) due = now + 1000 / 30; setTimeout(step, due - now); };"
                       "setTimeout(step, 0);");
        emptyLoop = pageCost(browser, referenceSeconds, "window.loopFrames");
    });
    std::string load = loadAverage();
    // Between fades the page's script does nothing but lay out the next 20 s of frames as a
    // stretch ends, and the browser's compositor plays them: its main thread used about 0.5 % of a
    // core at load averages of 3.5 to 4 on eight cores, where the orb drawn by the page's script
    // took 4.4-4.6 %. Every figure of the timeline grows with the machine's load, so a busy
    // machine, a test suite running beside it, gets a looser bound.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = std::stod(loadBefore) < 0.25 * cores && std::stod(load) < 0.25 * cores;
    double bound = quiet ? 0.05 : 0.15;
    std::cout << "orb: the page's main thread used " << orb.share * 100 << "% of a core (bound " << bound * 100 << "%), its process "
              << orb.processShare * 100 << "%, at " << displayPace << " display frames a second; an empty page "
              << emptyPage.share * 100 << "% (process " << emptyPage.processShare * 100 << "%), an empty page woken "
              << emptyLoop.framesPerSecond << " times a second " << emptyLoop.share * 100 << "% (process "
              << emptyLoop.processShare * 100 << "%) (load average " << loadBefore << " then " << load << ")\n";
    EXPECT_LE(orb.share, bound) << "at load " << loadBefore << " then " << load;
    EXPECT_EQ(pageFrames, 0) << "the page drew no frame of its own";
    EXPECT_GE(displayPace, 30) << "at load " << load;
    EXPECT_TRUE(pictureMoved);
    EXPECT_TRUE(hiddenHolds);
}

}

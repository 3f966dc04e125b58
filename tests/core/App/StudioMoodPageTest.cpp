#include "core/Sound/MoodSoundtrack.h"
#include "platform/audio/NullAudioDevice.h"
#include "tests/core/App/StudioBrowserFixture.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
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
    static json orbColour(test::WebDriver& browser)
    {
        return browser.script("const c = document.querySelector('#orb .orb-inside'); const w = c.width, h = c.height;"
                              "const d = c.getContext('2d').getImageData(w * 0.3, h * 0.3, w * 0.4, h * 0.4).data;"
                              "const sum = [0, 0, 0]; for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += d[i + k];"
                              "return sum.map(v => Math.round(v / (d.length / 4)));");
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
            "On Watcher not running Copy command");
        std::string tooltip = browser.script("return document.getElementById('copy-command').title;");
        EXPECT_EQ(tooltip, "Run it in a terminal: " + host->watcherCommand());
        std::this_thread::sleep_for(std::chrono::milliseconds(1700));
        json calm = orbColour(browser);
        EXPECT_TRUE(shot(browser, "mood-calm"));

        writeMood({ { "mood", "angry" }, { "score", -0.9 }, { "reason", "late again" }, { "text", "Where are you?" } });
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'Anger';"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        json fading = orbColour(browser);
        EXPECT_TRUE(shot(browser, "mood-fading"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1700));
        json angry = orbColour(browser);
        EXPECT_TRUE(shot(browser, "mood-angry"));
        EXPECT_GT(calm[2].get<int>(), calm[0].get<int>()) << calm << ": calm is blue";
        EXPECT_GT(angry[0].get<int>(), angry[2].get<int>()) << angry << ": anger is red";
        EXPECT_NE(fading, calm) << "mid-fade is neither end";
        EXPECT_NE(fading, angry) << "mid-fade is neither end";
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .score').textContent;"), "-0.90");

        fs::remove(moodFile());
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'No reading';"));
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .small-name').textContent;"), "No mood yet");
        EXPECT_EQ(browser.script("return document.querySelector('#mood-bar .icon').dataset.icon;"), "questionmark.circle");
        EXPECT_EQ(browser.script("return document.querySelector('#soundtrack-card .style-line').textContent;"), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1700));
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

// Frames on the orb's own clock, 30 a second: a frame that would look as the last one drawn is
// left as it was, so the slow moods draw a part of them, the fast ones every one, and a fade every
// one of its own.
TEST_F(StudioMoodPageInBrowser, TheOrbDrawsOnlyTheFramesThatWouldShowAChange)
{
    struct Case {
        const char* mood; // JavaScript: a mood name or null
        double score;
        double leastSkipped;
        double mostSkipped;
    };
    const Case cases[] = {
        { "'excited'", 1, 0, 0 },
        { "'angry'", 0, 0, 0 },
        { "'calm'", 0.4, 0.3, 0.45 },
        { "'sad'", 0, 0.5, 0.65 },
        { "null", 0, 0.55, 0.7 },
    };
    std::string moods = "[";
    for (const Case& c : cases)
        moods += std::string("[") + c.mood + ", " + std::to_string(c.score) + "],";
    moods += "]";
    inBrowser([&](test::WebDriver& browser) {
        browser.script("window.orbs = " + moods + ".map(([mood, score]) => {"
                       "  const element = document.createElement('div'); element.style.cssText = 'position: relative; width: 132px; height: 132px';"
                       "  document.body.append(element); const orb = Orb.on(element); orb.shown(mood, score, 0); return { orb, element }; });");
        // An orb moves on once the page has laid it out.
        ASSERT_TRUE(browser.waitFor("return orbs.every(({ orb }) => (orb.frame(0), orb.counts().frames > 0));"));
        json got = browser.script("return orbs.map(({ orb, element }) => {"
                                  "  const before = orb.counts();"
                                  "  for (let k = 1; k <= 300; k++) orb.frame(k / 30);"
                                  "  const after = orb.counts();"
                                  "  const inside = element.querySelector('.orb-inside');"
                                  "  const middle = inside.getContext('2d').getImageData(inside.width / 2, inside.height / 2, 1, 1).data;"
                                  "  return [1 - (after.drawn - before.drawn) / (after.frames - before.frames), middle[3]]; });");
        ASSERT_EQ(got.size(), std::size(cases));
        for (std::size_t i = 0; i < got.size(); ++i) {
            double skipped = got[i][0];
            EXPECT_GE(skipped, cases[i].leastSkipped) << cases[i].mood << " at " << cases[i].score;
            EXPECT_LE(skipped, cases[i].mostSkipped) << cases[i].mood << " at " << cases[i].score;
            EXPECT_EQ(got[i][1], 255) << cases[i].mood << ": the last frame drawn still shows";
        }
        // The sad orb turns calm: every frame of the 1.5 s fade is drawn.
        json fade = browser.script("const { orb } = orbs[3]; orb.shown('calm', 0, 10); const before = orb.counts();"
                                   "for (let k = 1; k <= 45; k++) orb.frame(10 + k / 30);"
                                   "const after = orb.counts(); return [after.frames - before.frames, after.drawn - before.drawn];");
        EXPECT_EQ(fade, (json { 45, 45 }));
    });
}

// The page's main-thread time per second of wall time over a few seconds, read from the
// browser's performance timeline, and the frames a script counted meanwhile.
struct PageCost {
    double share = 0;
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
    return { (metric(after, "ThreadTime") - metric(before, "ThreadTime")) / elapsed, (framesAfter - framesBefore) / elapsed };
}

std::string loadAverage()
{
    std::ifstream loadFile("/proc/loadavg");
    std::string load;
    std::getline(loadFile, load);
    return load;
}

// The fastest orb, measured beside what any page pays: an empty page, and an empty page whose
// timer wakes it 30 times a second as the Mood page's does. Run it alone on a quiet
// machine for the figures that count: --gtest_filter='*ThirtyFrames*' --gtest_repeat=3.
TEST_F(StudioMoodPageInBrowser, TheOrbHoldsThirtyFramesASecondOnLittleOfACore)
{
    writeMood({ { "mood", "excited" }, { "score", 1 } });
    constexpr double seconds = 5;
    constexpr double referenceSeconds = 3;
    PageCost orb;
    PageCost emptyPage;
    PageCost emptyLoop;
    double cadence = 0;
    double hiddenFrames = -1;
    double drawnShare = 0;
    std::string loadBefore = loadAverage();
    inBrowser([&](test::WebDriver& browser) {
        showMoodPage(browser);
        ASSERT_TRUE(browser.waitFor("return document.getElementById('headline').textContent === 'Excitement';"));
        json countsBefore = browser.script("return Mood.orbCounts();");
        orb = pageCost(browser, seconds, "Mood.frames()");
        json countsAfter = browser.script("return Mood.orbCounts();");
        drawnShare = (countsAfter["drawn"].get<double>() - countsBefore["drawn"].get<double>())
            / std::max(1.0, countsAfter["frames"].get<double>() - countsBefore["frames"].get<double>());
        // The page's own pace: the middle gap between its last frames. A loaded machine that holds
        // the whole browser back now and then lowers the count above, not this.
        std::vector<double> times = browser.script("return Mood.frameTimes();");
        std::vector<double> gaps;
        for (std::size_t i = 1; i < times.size(); ++i)
            gaps.push_back(times[i] - times[i - 1]);
        ASSERT_GE(gaps.size(), 30u);
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
        cadence = 1000 / gaps[gaps.size() / 2];

        // Hidden, the orb draws nothing.
        browser.click(*browser.find("#tab-desktop"));
        double hiddenBefore = browser.script("return Mood.frames();");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        hiddenFrames = browser.script("return Mood.frames();").get<double>() - hiddenBefore;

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
    // On a quiet machine the fastest orb takes about 5 % of a core (4.9-5.7 % at load averages of 6
    // to 9 on eight cores), most of it the browser's own work for a page that changes 30 times a
    // second: a 2-pixel canvas changed as often takes 3-4 %. Every figure of the timeline grows with the machine's load (the orb measured 7-10 %
    // at load averages of 20 to 50), so a busy machine, a test suite running beside it, gets a
    // looser bound.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = std::stod(loadBefore) < 0.25 * cores && std::stod(load) < 0.25 * cores;
    double bound = quiet ? 0.06 : 0.15;
    std::cout << "orb: " << orb.framesPerSecond << " frames a second, at a pace of " << cadence << ", " << drawnShare * 100
              << "% of them drawn; the page's main thread used "
              << orb.share * 100 << "% of a core (bound " << bound * 100 << "%), an empty page " << emptyPage.share * 100
              << "%, an empty page woken " << emptyLoop.framesPerSecond << " times a second " << emptyLoop.share * 100
              << "% (load average " << loadBefore << " then " << load << ")\n";
    EXPECT_GE(cadence, 27) << "at load " << load;
    EXPECT_LE(cadence, 31);
    EXPECT_LE(orb.framesPerSecond, 31);
    EXPECT_LE(orb.share, bound) << "at load " << loadBefore << " then " << load;
    // A timer that fires late is followed by one that fires early, which may find the orb hardly
    // moved; otherwise the fastest orb draws every frame, so the figure is what drawing costs.
    EXPECT_GE(drawnShare, 0.9) << "at load " << load;
    EXPECT_EQ(hiddenFrames, 0);
}

}

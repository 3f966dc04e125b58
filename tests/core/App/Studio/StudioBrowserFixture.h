#pragma once

#include "tests/core/App/Studio/StudioFixture.h"
#include "tests/support/WebDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace dioravel::testing {

// The studio page in a real browser: headless Chromium over WebDriver, against the program's own
// page server. Screenshots of each step land in the build folder for a person to look at. One
// browser serves every case of the program, each case on a page of its own: starting a browser
// cost more than most cases' steps.
class StudioBrowserFixture : public StudioFixture {
protected:
    static void TearDownTestSuite() { sharedBrowser().reset(); }

    void SetUp() override
    {
        if (auto missing = test::WebDriver::missing())
            GTEST_SKIP() << "Browser tests need Chromium: " << *missing;
        StudioFixture::SetUp();
    }

    // Runs the browser's steps on a thread of their own while this one runs the main queue; with
    // clockFollows the test's clock keeps pace with real time meanwhile, so timers fire.
    template<typename Steps>
    void inBrowser(Steps steps, int width = 560, int height = 540)
    {
        auto browsing = std::async(std::launch::async, [&] {
            std::unique_ptr<test::WebDriver>& shared = sharedBrowser();
            if (!shared || !shared->ready())
                shared = std::make_unique<test::WebDriver>(width, height);
            else
                shared->resize(width, height);
            test::WebDriver& browser = *shared;
            if (!browser.ready()) {
                ADD_FAILURE() << browser.failure();
                return;
            }
            browser.open(*host->address());
            // The page leaves with the case, so that it asks nothing of the next case's program.
            struct Leave {
                test::WebDriver& browser;
                ~Leave() { browser.open("about:blank"); }
            } leave { browser };
            ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('.world').length > 0 && document.querySelectorAll('#setup .row').length > 0;"))
                << "the first state reached the page";
            steps(browser);
        });
        auto last = std::chrono::steady_clock::now();
        while (browsing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            queue.runOnce(0.01);
            double skipped = m_skipped.exchange(0);
            if (clockFollows) {
                auto now = std::chrono::steady_clock::now();
                skipped += std::chrono::duration<double>(now - last).count();
                last = now;
            }
            if (skipped > 0)
                queue.advance(skipped);
        }
        browsing.get();
    }
    bool clockFollows = false;

    // From the browser's steps: moves the test's clock on by this much at once, so that a timer
    // the page waits for comes due without the test waiting for it.
    void skipAhead(double seconds) { m_skipped += seconds; }

    // From the browser's steps: what the function gives, run on the main queue.
    template<typename Function>
    auto onQueue(Function function)
    {
        std::promise<decltype(function())> result;
        auto answer = result.get_future();
        queue.post([&] { result.set_value(function()); });
        return answer.get();
    }

    bool shot(test::WebDriver& browser, const std::string& name)
    {
        return browser.screenshot(std::filesystem::path(DIORAVEL_BINARY_DIR) / "screenshots" / ("studio-" + name + ".png"));
    }

private:
    static std::unique_ptr<test::WebDriver>& sharedBrowser()
    {
        static std::unique_ptr<test::WebDriver> shared;
        return shared;
    }
    std::atomic<double> m_skipped = 0;
};

}

#pragma once

#include "tests/core/App/Studio/StudioFixture.h"
#include "tests/support/WebDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

namespace dioravel::testing {

// The studio page in a real browser: headless Chromium over WebDriver, against the program's own
// page server. Screenshots of each step land in the build folder for a person to look at.
class StudioBrowserFixture : public StudioFixture {
protected:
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
            test::WebDriver browser(width, height);
            if (!browser.ready()) {
                ADD_FAILURE() << browser.failure();
                return;
            }
            browser.open(*host->address());
            ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('.world').length > 0 && document.querySelectorAll('#setup .row').length > 0;"))
                << "the first state reached the page";
            steps(browser);
        });
        auto last = std::chrono::steady_clock::now();
        while (browsing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            queue.runOnce(0.01);
            if (!clockFollows)
                continue;
            auto now = std::chrono::steady_clock::now();
            queue.advance(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        browsing.get();
    }
    bool clockFollows = false;

    bool shot(test::WebDriver& browser, const std::string& name)
    {
        return browser.screenshot(std::filesystem::path(DIORAVEL_BINARY_DIR) / "screenshots" / ("studio-" + name + ".png"));
    }
};

}

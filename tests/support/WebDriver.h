#pragma once

#include "tests/support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::test {

// Headless Chromium driven over WebDriver by its own driver program, both started by the test and
// ended with the object. The browser resolves no host name but 127.0.0.1 and goes through no
// proxy, so a page under test reaches nothing beyond the loopback interface. Every wait is bounded.
class WebDriver {
public:
    static constexpr const char* browserPath = "/usr/bin/chromium";
    static constexpr const char* driverPath = "/usr/bin/chromedriver";
    static constexpr int waitSeconds = 20;
    // Starting a browser on a busy machine can take far longer than any later step.
    static constexpr int startSeconds = 90;

    // Why browser tests cannot run here, or none when the browser and its driver are installed.
    static std::optional<std::string> missing();

    WebDriver(int width, int height);
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    bool ready() const { return !m_session.empty(); }
    const std::string& failure() const { return m_failure; }

    void open(const std::string& url);
    // Gives the window this size, as the one it was started with.
    void resize(int width, int height);
    // Runs the function body with `arguments` and gives its result.
    nlohmann::json script(const std::string& body, const nlohmann::json& arguments = nlohmann::json::array());
    // Runs the body until it returns true, at most waitSeconds.
    bool waitFor(const std::string& body, const nlohmann::json& arguments = nlohmann::json::array());
    // The element found by a CSS selector, or none.
    std::optional<std::string> find(const std::string& selector);
    void click(const std::string& element);
    void type(const std::string& element, const std::string& text);
    // The page as the browser shows it, as a PNG file.
    bool screenshot(const std::filesystem::path& file);
    // Sends a command of the browser's own debugging protocol ("Performance.getMetrics") and gives
    // its result.
    nlohmann::json devtools(const std::string& method, const nlohmann::json& parameters = nlohmann::json::object());

private:
    nlohmann::json command(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr,
        int patienceSeconds = waitSeconds);

    TempFolder m_profile;
    int m_driverPid = -1;
    int m_port = 0;
    std::string m_session;
    std::string m_failure;
};

}

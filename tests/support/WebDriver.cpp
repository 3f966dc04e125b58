/*
 * Talks the WebDriver protocol, JSON over HTTP on the loopback interface, to a driver process that
 * the constructor starts. The constructor picks a port, spawns the driver, waits until the port
 * accepts connections and then asks for a session. The later calls build their path from that
 * session's id and go through command(), which hands back the reply's "value" or null. A failed
 * start throws nothing here: it leaves m_session empty and m_failure set, so a test asks ready()
 * before it opens a page.
 */
#include "tests/support/WebDriver.h"

#include "tests/support/RawHttp.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dioravel::test {

namespace {

using json = nlohmann::json;
// find() reads the element's id under this key of the reply and takes a reply without it as no
// match.
constexpr const char* elementKey = "element-6066-11e4-a52e-4f735466cecf";

// Binds a loopback socket to port 0, for which the kernel picks an unused port, and reads that
// port back. The socket is closed before the return so that the driver can bind the port itself.
// Gives 0 when binding or reading back fails.
int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Collects six bits a character and emits a byte whenever eight are there. "TW" gives the digits
// 19 and 22, so value is 19 * 64 + 22 = 1238 with 12 bits; shifting off the 4 spare ones leaves
// 77, the letter M.
std::string decodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        std::size_t digit = alphabet.find(c);
        // Padding and line breaks are not in the alphabet and add no bits.
        if (digit == std::string::npos)
            continue;
        // Bits already emitted stay in value and move off its top in time; unsigned arithmetic
        // makes that well defined, and the 0xff mask hides them below.
        value = (value << 6) | unsigned(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xff);
        }
    }
    return out;
}

}

std::optional<std::string> WebDriver::missing()
{
    if (::access(browserPath, X_OK) != 0)
        return std::string("Chromium is not installed at ") + browserPath + " (scripts/setup installs it)";
    if (::access(driverPath, X_OK) != 0)
        return std::string("the Chromium driver is not installed at ") + driverPath + " (scripts/setup installs it)";
    return std::nullopt;
}

WebDriver::WebDriver(int width, int height)
{
    m_port = freePort();
    std::string portArgument = "--port=" + std::to_string(m_port);
    // posix_spawn wants pointers to non-const characters and a null at the end. portArgument has
    // to live until the spawn has returned.
    char* argv[] = { const_cast<char*>(driverPath), portArgument.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The driver leads a process group of its own, which the browser it starts joins: ending the
    // group ends the browser too, even when the driver never made a session to close.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's own pid, which is why the destructor can
    // signal -m_driverPid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, driverPath, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number. Leaving here keeps m_driverPid at -1, so the
    // destructor signals nobody.
    if (spawned != 0) {
        m_failure = "the Chromium driver did not start";
        return;
    }
    m_driverPid = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    // Each probe opens a connection and drops it at once. Running out of time is not an error of
    // its own: the session request below then fails and sets m_failure.
    while (std::chrono::steady_clock::now() < deadline && !RawConnection(m_port).connected())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    json arguments = {
        "--headless=new",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-dev-shm-usage",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-sync",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--hide-scrollbars",
        "--force-color-profile=srgb",
        "--force-device-scale-factor=1",
        "--proxy-server=direct://",
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--user-data-dir=" + m_profile.path().string(),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
    };
    // nlohmann::json makes an object of a braced list whose elements are all pairs that start with
    // a string, hence the doubled braces around each key and value.
    json capabilities = { { "capabilities",
        { { "alwaysMatch", { { "browserName", "chrome" }, { "goog:chromeOptions", { { "binary", browserPath }, { "args", arguments } } } } } } } };
    // This request starts the browser, so it gets the longer patience. A null reply has no
    // "sessionId" and ends up in m_failure too.
    json reply = command("POST", "/session", capabilities, startSeconds);
    if (reply.contains("sessionId") && reply["sessionId"].is_string())
        m_session = reply["sessionId"];
    else
        m_failure = "no browser session: " + reply.dump();
}

// Closes the session first, so that the browser can quit in order, then ends the group, reaps the
// driver so that no zombie stays, and kills whatever is left of the group. m_profile is destroyed
// after this body, when those processes have been told to go.
WebDriver::~WebDriver()
{
    if (!m_session.empty())
        command("DELETE", "/session/" + m_session);
    if (m_driverPid > 0) {
        ::kill(-m_driverPid, SIGTERM);
        int status = 0;
        ::waitpid(m_driverPid, &status, 0);
        ::kill(-m_driverPid, SIGKILL);
    }
}

// Gives null when the body is no JSON or has no "value". A WebDriver error does have one, an
// object with "error" and "message", so callers test for the shape they expect and not just for
// null.
json WebDriver::command(const std::string& method, const std::string& path, const json& body, int patienceSeconds)
{
    std::string text = body.is_null() ? std::string() : body.dump();
    RawReply reply = rawRequest(m_port, method, path, "127.0.0.1:" + std::to_string(m_port),
        { { "Content-Type", "application/json" } }, text, std::chrono::seconds(patienceSeconds));
    // The false turns exceptions off: text that does not parse comes back as a discarded value.
    json parsed = json::parse(reply.body, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("value"))
        return nullptr;
    return parsed["value"];
}

void WebDriver::open(const std::string& url) { command("POST", "/session/" + m_session + "/url", { { "url", url } }); }

void WebDriver::resize(int width, int height)
{
    command("POST", "/session/" + m_session + "/window/rect", { { "width", width }, { "height", height } });
}

json WebDriver::script(const std::string& body, const json& arguments)
{
    return command("POST", "/session/" + m_session + "/execute/sync", { { "script", body }, { "args", arguments } });
}

// Only a JSON true ends the wait; a number or a string does not, however JavaScript would judge
// it. A script that fails counts as not yet true and is run again after 50 ms.
bool WebDriver::waitFor(const std::string& body, const json& arguments)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (script(body, arguments) == true)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Asks once, without waiting, so content that appears later needs waitFor() first. A miss comes
// back as an error object, which lacks the key.
std::optional<std::string> WebDriver::find(const std::string& selector)
{
    json found = command("POST", "/session/" + m_session + "/element", { { "using", "css selector" }, { "value", selector } });
    if (!found.is_object() || !found.contains(elementKey))
        return std::nullopt;
    return found[elementKey].get<std::string>();
}

void WebDriver::click(const std::string& element)
{
    // The standard wants a JSON object in every POST, even with nothing to say; a null body would
    // go out as empty text.
    command("POST", "/session/" + m_session + "/element/" + element + "/click", json::object());
}

void WebDriver::type(const std::string& element, const std::string& text)
{
    command("POST", "/session/" + m_session + "/element/" + element + "/value", { { "text", text } });
}

// Uses the Chromium driver's own extension to WebDriver, so the path exists only there.
json WebDriver::devtools(const std::string& method, const json& parameters)
{
    return command("POST", "/session/" + m_session + "/goog/cdp/execute", { { "cmd", method }, { "params", parameters } });
}

bool WebDriver::screenshot(const std::filesystem::path& file)
{
    json picture = command("GET", "/session/" + m_session + "/screenshot");
    // The picture comes as a base64 string, an error as an object.
    if (!picture.is_string())
        return false;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << decodeBase64(picture.get<std::string>());
    return true;
}

}

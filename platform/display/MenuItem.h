#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dioravel {

// One entry of a popup menu: a title that runs an action, opens a submenu, or a separator line.
struct MenuItem {
    std::string title;
    std::function<void()> action;
    // Built each time the submenu opens, so it shows what holds then.
    std::function<std::vector<MenuItem>()> submenu;
    bool enabled = true;
    bool checked = false;
    bool separator = false;

    static MenuItem line()
    {
        MenuItem item;
        item.separator = true;
        item.enabled = false;
        return item;
    }
    // Whether pointing at it can do anything: it runs an action or opens a submenu.
    bool choosable() const { return !separator && enabled && (action || submenu); }
};

}

#pragma once

#include "platform/backdrop/DesktopPictureStore.h"

#include <memory>
#include <vector>

namespace dioravel::DesktopPictureStores {

// The stores this session's desktop answers for: the Xfce backdrop settings and the GNOME-family
// background settings, each when its program runs and knows it.
std::vector<std::unique_ptr<DesktopPictureStore>> present();

}

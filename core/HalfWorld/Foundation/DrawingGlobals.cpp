#include "core/HalfWorld/Foundation/DrawingGlobals.h"

namespace dioravel {

namespace Pal {

constinit thread_local Palette p = Palette::village;
constinit thread_local bool snow = false;

}

DrawingScope::DrawingScope(const Theme& theme)
    : DrawingScope(theme.spec.palette, theme.spec.snow)
{
    Theme::current = theme;
}

DrawingScope::DrawingScope(const Palette& palette, bool snow)
    : m_keptTheme(Theme::current)
    , m_keptPalette(Pal::p)
    , m_keptSnow(Pal::snow)
{
    Pal::p = palette;
    Pal::snow = snow;
}

DrawingScope::~DrawingScope()
{
    Theme::current = std::move(m_keptTheme);
    Pal::p = m_keptPalette;
    Pal::snow = m_keptSnow;
}

}

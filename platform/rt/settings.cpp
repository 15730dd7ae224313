/*
 * Keeps one settings object, reset in place so references stay valid.
 */
#include "platform/rt/settings.h"

namespace rt {

static RuntimeSettings g_settings;

RuntimeSettings& settings()
{
    return g_settings;
}

void resetSettings()
{
    g_settings = RuntimeSettings();
}

} // namespace rt

/*
 * Finds Level= in [Config]: "2" gives level two, "1" level one, and anything else level one with
 * Unknown set.
 */
#include "uBaseLevel.h"

TLevelRead ReadBaseLevel(TCoolIni& base) {
    TLevelRead level;
    base.ResetCursor();
    const TCoolIni::TFoundKey found = base.FindKey("Config", "Level");
    base.ResetCursor();
    if (found.Index < 0) {
        return level;
    }
    level.Section = found.Section;
    level.Key = found.Index;
    level.Written = std::string(ValueAsRead(found.Keys.Strings(found.Index)));
    if (level.Written == "2") {
        level.Level = TBaseLevel::Two;
    } else if (level.Written != "1") {
        level.Unknown = true;
    }
    return level;
}

#include "common/StoredPlace.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace common {

namespace {

struct TKeyName {
    TPlaceKey Key;
    const char* Name;
};
constexpr TKeyName kKeys[] = {{pkLeft, "Left"}, {pkTop, "Top"}, {pkWidth, "Width"}, {pkHeight, "Height"},
                              {pkState, "State"}};

int& field(TFormPlace& p, TPlaceKey k)
{
    switch (k) {
    case pkLeft: return p.Left;
    case pkTop: return p.Top;
    case pkWidth: return p.Width;
    case pkHeight: return p.Height;
    default: return p.State;
    }
}

}  // namespace

TFormPlace ReadFormPlace(const platform::TIniFile& ini, const QString& section, unsigned keys,
                         const TFormPlace& def, const QSize& minSize)
{
    TFormPlace p = def;
    for (const TKeyName& k : kKeys) {
        if (!(keys & k.Key))
            continue;
        int lo = -MaxStoredCoordinate, hi = MaxStoredCoordinate;
        if (k.Key == pkWidth)
            lo = std::max(1, minSize.width());
        else if (k.Key == pkHeight)
            lo = std::max(1, minSize.height());
        else if (k.Key == pkState)
            lo = 0, hi = 2;
        field(p, k.Key) = ini.ReadInteger(section, QString::fromLatin1(k.Name), field(p, k.Key), lo, hi);
    }
    return p;
}

void WriteFormPlace(platform::TIniFile& ini, const QString& section, unsigned keys, const TFormPlace& place)
{
    TFormPlace p = place;
    for (const TKeyName& k : kKeys)
        if (keys & k.Key)
            ini.WriteInteger(section, QString::fromLatin1(k.Name), field(p, k.Key));
}

}  // namespace common

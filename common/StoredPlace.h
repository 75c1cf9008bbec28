#pragma once
// A window's place as its settings section stores it: the top-left corner of
// its frame ("Left", "Top"), the size of its client area ("Width", "Height")
// and its state ("State": 0 normal, 1 minimised, 2 maximised), read with every
// number range-checked and written back. Window-free, for the programs'
// settings units; placing a window by it is common/FormPlace.h.
#include <QSize>
#include <QString>

namespace platform {
class TIniFile;
}

namespace common {

struct TFormPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = 0;
    bool operator==(const TFormPlace&) const = default;
};

// The keys a section holds.
enum TPlaceKey : unsigned {
    pkLeft = 1,
    pkTop = 2,
    pkWidth = 4,
    pkHeight = 8,
    pkState = 16,
    pkPosition = pkLeft | pkTop,
    pkAll = pkLeft | pkTop | pkWidth | pkHeight | pkState,
};

// No screen lies this far out, and no window is this large: a stored
// coordinate or size beyond it is damage, and sums of such values cannot overflow.
inline constexpr int MaxStoredCoordinate = 100000;

// Reads the keys named in `keys`. An entry that is missing, not a whole number
// or beyond ±MaxStoredCoordinate yields its value from `def`; so does a width or
// height below `minSize` and a state outside 0..2. Keys not named keep `def`.
TFormPlace ReadFormPlace(const platform::TIniFile& ini, const QString& section, unsigned keys,
                         const TFormPlace& def, const QSize& minSize = QSize());
// Writes the keys named in `keys`, in the order Left, Top, Width, Height, State.
void WriteFormPlace(platform::TIniFile& ini, const QString& section, unsigned keys, const TFormPlace& place);

}  // namespace common

#pragma once
// Placement components: keep a form's position, size and show state in a section of an INI
// file. Each attaches itself to the form it is given: it applies its record at the form's first
// show, writes it at the first close after each show or when the session asks to save, and
// once more at its own destruction when no write has succeeded since the show.

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

struct ProfileEntry;

// "Unable to write to %s", with the file name as configured.
class PlacementWriteError : public std::runtime_error {
public:
    explicit PlacementWriteError(const std::string& fileName)
        : std::runtime_error("Unable to write to " + fileName) {}
};

// The rules of the placement record, apart from any window.
namespace placement {

// The window's show state as the record's "ShowCmd" knows it.
enum class ShowState { Normal, Minimized, Maximized };

// 1, 5, 9 normal; 2, 6, 7 minimised; 3 maximised; anything else normal.
ShowState ShowStateFromShowCmd(int showCmd);
int ShowCmdFromState(ShowState state);

// Decimal with an optional "-"; longer than two characters and starting "0x" or "0X": the
// rest in hexadecimal. Anything else, or beyond 32 bits, gives `defaultValue`.
int ReadInteger(std::string_view text, int defaultValue);

// Words split at spaces and commas (runs count as one); words 1 to 4 as decimal integers,
// each missing or non-numeric word taking its default.
std::array<int, 4> ReadFourWords(std::string_view text, const std::array<int, 4>& defaults);

// "%d,%d,%d,%d".
std::string FormatFour(const std::array<int, 4>& values);

// `key` followed by "(%dx%d)" of the screen size, as in "NormPos(1024x768)".
std::string ScreenSizeKey(std::string_view key, int width, int height);

// The rectangle of a NormPos record (left, top, right, bottom), computed without overflow and
// no larger than `maxSize` (where that is not empty); nothing when right is not greater than
// left. A position beyond any screen is brought within reach of one, so nothing after this can
// overflow either.
std::optional<QRect> NormalRectangle(const std::array<int, 4>& normPos, const QSize& maxSize);

// A rectangle that lies on none of `screens` is moved into `workArea`, keeping its size
// where it fits; any other comes back unchanged.
QRect KeepOnScreen(const QRect& rect, const std::vector<QRect>& screens, const QRect& workArea);

}  // namespace placement

// Keeps the form's placement in section `iniSection` of the INI file `iniFileName` (a full
// path); `displayName` names the file in messages. Failures go to `onError` (default: thrown).
// At a close the form answers first; once it has agreed, the records are taken, the form leaves
// the screen, and only then are they written, so that the close shows at once.
//
// Several components may sit on one form; the one attached last leads. At a show it applies
// its own record before the earlier ones apply theirs (so the first one attached decides where
// records differ); at a close the earlier ones write first. Components must be destroyed in the
// reverse order of their construction (members declared in attach order are), and before
// the form.
class TFormPlacement : public QObject {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    TFormPlacement(QWidget* form, std::string iniFileName, std::string displayName,
                   std::string iniSection = "Placement", ErrorHandler onError = {});
    ~TFormPlacement() override;
    TFormPlacement(const TFormPlacement&) = delete;
    TFormPlacement& operator=(const TFormPlacement&) = delete;

    // Applies the record (missing values keep the form's own) and sets the restored mark.
    void RestoreFormPlacement();
    // Writes the record; "Visible" is "1" when `destroying`. Throws PlacementWriteError.
    void SaveFormPlacement(bool destroying = false);

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool Restored() const { return restored_; }
    bool Saved() const { return saved_; }
    const std::string& IniSection() const { return iniSection_; }

signals:
    // The leading component, once the form has accepted a close and the records of that close
    // are written (or their failures reported): what ends a program goes here, not in the
    // form's own close handler, so that a failure's box can still wait for its OK.
    void formClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Leads() const;
    void FormShow();
    void FormCloseQuery();
    bool FormClose(QEvent* event);
    std::vector<ProfileEntry> Record(bool destroying) const;
    void WriteRecord(const std::vector<ProfileEntry>& record);
    void Report(const std::function<void()>& step);
    void RestorePosition();
    void RestoreState();
    std::string Read(const std::string& key) const;

    QPointer<QWidget> form_;
    TFormPlacement* inner_;  // the component attached before this one, or none
    std::string iniFileName_;
    std::string displayName_;
    std::string iniSection_;
    ErrorHandler onError_;
    bool active_ = true;
    bool restored_ = false;
    bool saved_ = false;
    bool closeAsked_ = false;  // a close since the last show has written (or tried to)
};

// The same record, in section "other" by default; it stores no properties of its own.
class TFormStorage : public TFormPlacement {
public:
    TFormStorage(QWidget* form, std::string iniFileName, std::string displayName,
                 std::string iniSection = "other", ErrorHandler onError = {});
};

#pragma once
// The programs' application object and the guard around event handlers: an
// exception thrown by a command ends that command and is shown in an error
// box; the program goes on.
#include <QApplication>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv, const QString& title);
    // The last net: a handler that was not connected through Guarded.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the German translations of Qt's own texts (buttons of standard boxes).
void InstallGermanTranslations(QCoreApplication& app);

// A write past the file-size limit (ulimit -f) then fails with EFBIG, which
// the save reports, instead of ending the program by SIGXFSZ.
void IgnoreFileSizeSignal();

// Shows the exception being handled in the error box (platform::ReportError):
// an EInOutError with its German text, any other with its description; a
// settings file's failure shown already in this run is not shown again
// (ESettingsWriteError). Call only inside a catch block.
void ReportCurrentException();

// Runs fn; an exception it throws is shown in the error box and goes no
// further. True when fn returned normally.
bool RunGuarded(const std::function<void()>& fn);

// A callable for connect() that runs fn through RunGuarded, so that no
// exception ever leaves a slot into Qt's frames. It takes as many of the
// signal's arguments as fn does.
template <class F>
auto Guarded(F fn)
{
    return [fn = std::move(fn)](auto&&... args)
        requires std::invocable<F&, decltype(args)...>
    {
        RunGuarded([&] { std::invoke(fn, std::forward<decltype(args)>(args)...); });
    };
}

// The same for a member function of obj.
template <class Obj, class Ret, class Base, class... Args>
    requires std::derived_from<Obj, Base>
auto Guarded(Obj* obj, Ret (Base::*method)(Args...))
{
    return [obj, method](Args... args) {
        RunGuarded([&] { (obj->*method)(std::forward<Args>(args)...); });
    };
}

}  // namespace platform

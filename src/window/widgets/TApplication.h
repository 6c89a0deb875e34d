#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace frostelle {

// The application object: creates the forms, owns them, runs the message loop. An exception
// that escapes an event handler is shown in a message box and the loop goes on, since Qt itself
// cannot let one pass through its event dispatch. It also gives Qt's widgets what the widget
// library's platform has: Qt's own German texts whatever the system language, the fonts that
// stand in for the stored "MS Sans Serif", Enter pressing a focused push button, and interfaces
// for screen readers.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();

    // Creates a form of the given class and stores it in reference; the first one created is
    // the main form, which Run shows and whose closing ends the program.
    template <class Form> void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        if (!mainForm_)
            mainForm_ = std::move(form);
        else
            form.release()->setParent(mainForm_.get(), Qt::Window);
    }

    int Run();

    // The program file's name up to its first ".", every character after the first in lower
    // case: it names the taskbar entry and captions the error boxes.
    QString Title() const { return title_; }
    static QString titleFromProgramPath(const QString& path);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error as the message box that an escaped exception gets.
    void showException(const QString& message);
    // Shows the exception being handled so, to be called in a catch block only. A slot catches
    // its own with it: Qt cannot let one pass through its signal dispatch either, and one that
    // does leaves the slot's work half done behind notify's back.
    static void showCurrentException();

private:
    static bool pressesFocusedButton(QObject* receiver, QEvent* event);

    QString title_;
    QTranslator qtTranslator_;
    std::unique_ptr<QWidget> mainForm_;
};

} // namespace frostelle

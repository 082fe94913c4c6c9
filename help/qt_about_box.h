// TFAbout: the About box. A picture, the maker's name, address, telephone
// and fax numbers, e-mail and web address, and lblWinExe with the program's
// file name, VersionText and the file's date and time. The e-mail address
// opens a new mail, the web address the browser; a click anywhere else
// closes the box.
//
// Its texts are set once, in the language of the start-up; a later language
// switch leaves them as they are.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <functional>

#include "ports/translator.h"

class QLabel;

namespace klv {

// The executable's file name + " " + VersionText + " (" + the file's date
// and time in the locale's short date and long time format + ")".
QString WinExeLine(const QString& exeFileName, const QDateTime& modified, const QLocale& locale);

class TFAbout final : public QDialog {
    Q_OBJECT
  public:
    // openLink: opens a web or mail address and says so when nothing can.
    TFAbout(std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

    // Sets the texts in the translator's language; done once at start-up.
    void Translate(const ITranslator& tr);
    bool Translated() const { return m_translated; }
    // Shown modally, centred on the parent.
    void ShowModal();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void(const QUrl&)> m_openLink;
    bool m_translated = false;
    QLabel* m_lblCompany = nullptr;
    QLabel* m_lblMail = nullptr;
    QLabel* m_lblWeb = nullptr;
    QLabel* m_lblWinExe = nullptr;
    QLabel* m_lblPhone = nullptr;
    QLabel* m_lblFax = nullptr;
};

} // namespace klv

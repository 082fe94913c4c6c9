// The tab "Verdrahtung", a window part: a picture of the module's terminal
// side (housing, the three top and two bottom terminal blocks with their
// names, the labels written upwards above and below them, the link
// connector, the input and output LEDs and the supply LEDs) beside the label
// grid sgWireLabel and the buttons "Original Beschriftung", "Beschriftung
// entfernen" and "E/A Dialog" (the I/O monitor).
//
// Everything it shows comes from the window state: the names and labels
// (lblCon, sgWireLabel, lblWire), the module type and connector texts, the
// LEDs the dispatcher sets from the I and O replies. Typing into the grid
// writes the cell's text into the state at once, so the label above or
// below the terminal follows while the user types.
#pragma once

#include <QObject>

#include <array>

#include "protocol/configurator.h"
#include "ui/window_part.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace klv {

class Ttim;
class TWiringLed;
class TRotatedText;

class TWiringTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TWiringTab(TConfigurator& c, Ttim& tim, QWidget* page, THandleEvent handle);

    void Render() override;

    void btnMonitorClick(bool down);
    // The tab came to the front: the monitor is off until pressed again.
    void tsWireShow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPicture(QWidget* picture);
    void BuildGrid(QWidget* side);

    TConfigurator& m_c;
    Ttim& m_tim;
    THandleEvent m_handle;
    QWidget* m_page = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_btnMonitor = nullptr;
    QLabel* m_lblWiringID = nullptr;
    TRotatedText* m_lblConLink = nullptr;
    std::array<TRotatedText*, kWireLabelCount> m_lblCon{};
    std::array<TRotatedText*, kWireLabelCount> m_lblWire{};
    std::array<TWiringLed*, 8> m_ledI{};
    std::array<TWiringLed*, 8> m_ledO{};
    TWiringLed* m_ledUb = nullptr;
    TWiringLed* m_ledAlive = nullptr;
    TWiringLed* m_ledCmd = nullptr;
    bool m_rendering = false;
};

} // namespace klv

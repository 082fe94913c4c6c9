// The tab "Service", a window part: the service list lbService, which only
// grows until it is cleared, its button "Liste loeschen", and the preset of
// the interface settings "Anfangswerte vorbesetzen". The tab is shown
// only with the command-line switch "debug".
#pragma once

#include <QObject>

#include <cstddef>

#include "protocol/configurator.h"
#include "ui/window_part.h"

class QListWidget;
class QWidget;

namespace klv {

class TServiceTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TServiceTab(TConfigurator& c, QWidget* page, THandleEvent handle);

    void Render() override;
    void btnServiceListClearClick();
    // Where the label register's group goes.
    QWidget* LabelRegisterHost() const { return m_labelRegisterHost; }

  private:
    TConfigurator& m_c;
    THandleEvent m_handle;
    QListWidget* m_lbService = nullptr;
    QWidget* m_labelRegisterHost = nullptr;
    std::size_t m_linesShown = 0;
};

} // namespace klv

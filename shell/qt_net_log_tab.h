// The tab "Netzwerk-Log", a window part: the network log lbEther, its switch
// "Log" and "Liste loeschen".
#pragma once

#include <QObject>

#include <cstddef>

#include "protocol/configurator.h"
#include "ui/window_part.h"

class QCheckBox;
class QListWidget;
class QWidget;

namespace klv {

class TNetLogTab final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    TNetLogTab(TConfigurator& c, QWidget* page, THandleEvent handle);

    void Render() override;

  private:
    TConfigurator& m_c;
    THandleEvent m_handle;
    QListWidget* m_lbEther = nullptr;
    QCheckBox* m_cbEthList = nullptr;
    std::size_t m_shown = 0;
};

} // namespace klv

// The channel panels of the tab "Konfiguration": one QtChannelPanel inside
// each group box gbCH0..gbCH7, the TChannelEditor behind them, and one
// handler per event kind for all eight panels.
//
// The main window creates it once its group boxes exist:
//
//   m_panels = std::make_unique<TChannelPanels>(m_c, m_pcConfig->widget(0),
//       [this](const std::function<void()>& f) { Handle(f); });
//
// From then on the editor is the configurator's display hooks (it forwards
// what is not about the panels to the hooks it replaced).
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include "editing/channel_panel.h"
#include "editing/qt_channel_panel.h"

namespace klv {

// Runs a forwarded event; the main window passes its Handle, which renders
// the whole window afterwards.
using THandleEvent = std::function<void(const std::function<void()>&)>;

class TChannelPanels final : public QObject {
    Q_OBJECT
  public:
    // `host` holds the group boxes gbCH0..gbCH7 (for example the tab page).
    TChannelPanels(TConfigurator& c, QWidget* host, THandleEvent handle = {});
    ~TChannelPanels() override;

    TChannelEditor& Editor() { return *m_editor; }
    QtChannelPanel* Panel(int n) const { return m_panels.at(static_cast<std::size_t>(n)); }

    // RefreshAllChannelPanels, then draw.
    void RefreshAll();
    // Start-up, "Neu" and "Trennen + Neu"; the first call lifts
    // PanelRefreshBlocked.
    void ResetChannelPanels();
    // Language switch: lists refilled in the new language, selections and
    // markers taken again from the records, all panels shown again.
    void Retranslate();
    // Draws every panel and its changed marker from the state.
    void Render();

  private slots:
    void cbFuncSelect(int index);
    void cbT1BSelect(int index);
    void cbT2BSelect(int index);
    void seT1Change(int shown);
    void seT2Change(int shown);
    void btnEClick();
    void lblEClick();

  private:
    void Run(const std::function<void()>& handler);
    void RenderPanel(int n);

    TConfigurator& m_c;
    THandleEvent m_handle;
    std::unique_ptr<TChannelEditor> m_editor;
    std::array<QPointer<QtChannelPanel>, kChannelCount> m_panels{};
};

} // namespace klv

// The channel panels of the tab "Konfiguration", a window part: the group
// boxes gbCH0..gbCH7 with one QtChannelPanel each, the TChannelEditor behind
// them, and one handler per event kind for all eight panels. The program
// points its display hooks at Editor(), so that every refresh of a channel
// reaches the panel.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include "editing/channel_panel.h"
#include "editing/qt_channel_panel.h"
#include "ui/window_part.h"

namespace klv {

class TChannelPanels final : public QObject, public TWindowPart {
    Q_OBJECT
  public:
    // Builds the eight group boxes, two rows of four, into `page`.
    TChannelPanels(TConfigurator& c, QWidget* page, THandleEvent handle = {});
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
    void Retranslate() override;
    // Draws every panel and its changed marker from the state.
    void Render() override;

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

/*
 * Builds the Service tab: on the left the service list with its two buttons, on the right an empty
 * widget that LabelRegisterHost hands out for the label register's group. Both buttons go through
 * the handle callback. Clearing empties View.lbService, and the preset fills the
 * interface-settings fields through PresetInterfaceDefaults. Render shows View.lbService through
 * RenderGrowingList, passing m_linesShown along.
 */
#include "shell/qt_service_tab.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/interface_settings.h"
#include "ui/widget_tags.h"

namespace klv {

TServiceTab::TServiceTab(TConfigurator& c, QWidget* page, THandleEvent handle)
    : m_c(c), m_handle(std::move(handle)) {
    auto* columns = new QHBoxLayout(page);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);
    // A placeholder with stretch 1, so the list column and the host share the width equally.
    m_labelRegisterHost = new QWidget;
    columns->addWidget(m_labelRegisterHost, 1);
    m_lbService = Named(new QListWidget, "lbService");
    layout->addWidget(m_lbService, 1);
    auto* clear = Named(new QPushButton, "btnServiceListClear");
    Tag(clear, "Liste loeschen");
    layout->addWidget(clear, 0, Qt::AlignLeft);
    connect(clear, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnServiceListClearClick(); }); });
    // Fills the interface-settings fields with the factory values; sends nothing.
    auto* defaults = Tagged(new QPushButton, "btnSetDefaults", "Anfangswerte vorbesetzen");
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    connect(defaults, &QPushButton::clicked, this,
            [this] { m_handle([this] { PresetInterfaceDefaults(m_c); }); });
}

void TServiceTab::btnServiceListClearClick() {
    // Only the model list is cleared; the widget follows at the next Render.
    m_c.View.lbService.clear();
}

void TServiceTab::Render() {
    RenderGrowingList(m_lbService, m_c.View.lbService, m_linesShown);
}

} // namespace klv

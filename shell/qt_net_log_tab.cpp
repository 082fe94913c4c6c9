/*
 * Builds the network log tab with the list, the Log switch and the clear button, and uses the
 * model's View as the only store of their state. The switch writes View.cbEthList on each toggle,
 * and the clear button empties View.lbEther through the handle callback. Render brings both back
 * into the widgets, passing m_shown along to RenderGrowingList for the list.
 */
#include "shell/qt_net_log_tab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

TNetLogTab::TNetLogTab(TConfigurator& c, QWidget* page, THandleEvent handle)
    : m_c(c), m_handle(std::move(handle)) {
    auto* layout = new QVBoxLayout(page);
    m_lbEther = Tagged(new QListWidget, "lbEther");
    layout->addWidget(m_lbEther, 1);
    auto* row = new QHBoxLayout;
    m_cbEthList = Tagged(new QCheckBox, "cbEthList", "Log");
    auto* clear = Tagged(new QPushButton, "btnEthListClear", "Liste loeschen");
    row->addWidget(m_cbEthList);
    row->addWidget(clear);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_cbEthList, &QCheckBox::toggled, this, [this](bool on) { m_c.View.cbEthList = on; });
    connect(clear, &QPushButton::clicked, this,
            [this] { m_handle([this] { m_c.View.lbEther.clear(); }); });
}

void TNetLogTab::Render() {
    const TMainWindowState& v = m_c.View;
    // Compared first, so a render with an unchanged state does not touch the box.
    if (m_cbEthList->isChecked() != v.cbEthList)
        m_cbEthList->setChecked(v.cbEthList);
    RenderGrowingList(m_lbEther, v.lbEther, m_shown);
}

} // namespace klv

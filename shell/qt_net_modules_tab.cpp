/*
 * Builds the Netzwerk-Module tab and turns its clicks into calls on TLinkSelection, while Render
 * mirrors the window state View into the widgets. Each address field is corrected when its editing
 * finishes, and all four are corrected again in btnUDPConClick before the values go on, both times
 * through AddressFieldValue with the ranges in kAddressRanges. The MAC list is rebuilt only when
 * View.lbMAC differs from the copy in m_shownMac, while the labels and the answered box are set on
 * every render. The group Modul-IP aendern starts disabled and then follows
 * View.gbChangeIPEnabled.
 */
#include "shell/qt_net_modules_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "protocol/link_selection.h"
#include "ui/widget_tags.h"

namespace klv {

namespace {

// The smallest and largest value one address field accepts, both inclusive.
struct FieldRange {
    int minimum, maximum;
};
// The first and the last part 1..254, the two middle ones 0..254.
constexpr std::array<FieldRange, 4> kAddressRanges{{{1, 254}, {0, 254}, {0, 254}, {1, 254}}};

} // namespace

// Reads up to three decimal digits; an empty text, a longer one, any non-digit or a value outside
// [minimum, maximum] gives minimum. With 1..254: "12" gives 12, "0" gives 1, "255" gives 1, "1a"
// gives 1.
int AddressFieldValue(const std::string& text, int minimum, int maximum) {
    // The limit of three characters also keeps v below 1000, so the sum cannot overflow.
    if (text.empty() || text.size() > 3)
        return minimum;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return minimum;
        v = v * 10 + (ch - '0');
    }
    // A value out of range falls to minimum, not to the nearer bound: 300 in 0..254 gives 0.
    return v < minimum || v > maximum ? minimum : v;
}

TNetModulesTab::TNetModulesTab(TConfigurator& c, TLinkSelection& links, QWidget* page,
                               THandleEvent handle)
    : m_c(c), m_links(links), m_handle(std::move(handle)) {
    // The interface settings on the left, the ways to find a module on the right.
    auto* columns = new QHBoxLayout(page);
    m_gbChangeIP = Tagged(new QGroupBox, "gbChangeIP", "Modul-IP aendern");
    // Disabled until Render finds View.gbChangeIPEnabled set.
    m_gbChangeIP->setEnabled(false);
    columns->addWidget(m_gbChangeIP);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);

    auto* tcp = Tagged(new QGroupBox, "gbTcpCon", "Modul ueber IP im (W)LAN finden");
    auto* tcpLayout = new QHBoxLayout(tcp);
    tcpLayout->setSpacing(3); // the dots between the address fields need no more
    for (int i = 0; i < 4; ++i) {
        // The object names run edUDPIP1 to edUDPIP4, one-based, while i indexes m_edUDPIP and
        // kAddressRanges from zero.
        auto* field = Tagged(new QLineEdit, ("edUDPIP" + std::to_string(i + 1)).c_str());
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        // Three digits, the frame and the text margins: the row keeps its
        // room for the button's caption in either language.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000")) +
                             2 * field->fontMetrics().averageCharWidth() + 8);
        // While typing, the validator admits only 0..999; the narrower range of each field is
        // applied when editing finishes.
        field->setValidator(new QIntValidator(0, 999, field));
        // Each field starts at its minimum, so the fields first read 1.0.0.1.
        field->setText(QString::number(kAddressRanges[i].minimum));
        // The field is the context object, so the connection ends with it; i is captured by value
        // for the range lookup.
        connect(field, &QLineEdit::editingFinished, field, [field, i] {
            const int v = AddressFieldValue(field->text().toStdString(), kAddressRanges[i].minimum,
                                            kAddressRanges[i].maximum);
            field->setText(QString::number(v));
        });
        m_edUDPIP[i] = field;
        tcpLayout->addWidget(field);
        if (i < 3)
            tcpLayout->addWidget(new QLabel(QStringLiteral(".")));
    }
    // Set once from Net.IpPort at construction; Render does not update this label.
    auto* port = Tagged(new QLabel(QString::number(m_c.Net.IpPort)), "lblUdpPort");
    tcpLayout->addWidget(port);
    auto* connectButton = Tagged(new QPushButton, "btnUDPCon", "Verbinden");
    tcpLayout->addWidget(connectButton);
    m_cbUDPCon = Tagged(new QCheckBox, "cbUDPCon");
    // The answered box only shows state: it ignores the mouse and takes no focus, so only Render
    // changes it.
    m_cbUDPCon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cbUDPCon->setFocusPolicy(Qt::NoFocus);
    tcpLayout->addWidget(m_cbUDPCon);
    tcpLayout->addStretch(1);
    layout->addWidget(tcp);
    connect(connectButton, &QPushButton::clicked, this,
            [this] { m_handle([this] { btnUDPConClick(); }); });

    auto* mac = Tagged(new QGroupBox, "gbMacScan", "Modul ueber MAC-Adresse finden");
    auto* macLayout = new QGridLayout(mac);
    auto* scan = Tagged(new QPushButton, "btnMacScan", "unbekanntes Modul suchen",
                        "Das Modul muss sich im lokalen Netzwerk-Segment befinden!");
    m_lbMAC = Tagged(new QTreeWidget, "lbMAC", nullptr, "MAC Adresse durch Klick uebernehmen ...");
    m_lbMAC->setColumnCount(2);
    m_lbMAC->setHeaderLabels({QStringLiteral("MAC"), QStringLiteral("IP")});
    m_lbMAC->setRootIsDecorated(false);
    m_lbMAC->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lblMacCon = Tagged(new QLabel, "lblMacCon");
    auto* macConnect = Tagged(new QPushButton, "btnMacCon", "Modul-Daten auslesen");
    macLayout->addWidget(scan, 0, 0);
    macLayout->addWidget(m_lbMAC, 1, 0, 1, 2);
    macLayout->addWidget(m_lblMacCon, 2, 0);
    macLayout->addWidget(macConnect, 2, 1);
    layout->addWidget(mac, 1);
    connect(scan, &QPushButton::clicked, this,
            [this] { m_handle([this] { m_links.btnMacScanClick(); }); });
    connect(macConnect, &QPushButton::clicked, this,
            [this] { m_handle([this] { m_links.btnMacConClick(); }); });
    connect(m_lbMAC, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The row is taken at click time and passed by value; it matches the entry's position in
        // View.lbMAC, because Render creates the rows in that order.
        const int index = m_lbMAC->indexOfTopLevelItem(item);
        m_handle([this, index] { m_links.lbMACClick(index); });
    });

    auto* version = Tagged(new QGroupBox, "gbIFVersion", "Ethernet Interface");
    auto* versionLayout = new QHBoxLayout(version);
    m_lblIFVersion = Tagged(new QLabel, "lblIFVersion");
    versionLayout->addWidget(m_lblIFVersion);
    layout->addWidget(version);
}

void TNetModulesTab::btnUDPConClick() {
    std::array<int, 4> f{};
    // Every field is corrected again and written back, so the array passed on is always within
    // kAddressRanges and matches what the fields show.
    for (int i = 0; i < 4; ++i) {
        f[i] = AddressFieldValue(m_edUDPIP[i]->text().toStdString(), kAddressRanges[i].minimum,
                                 kAddressRanges[i].maximum);
        m_edUDPIP[i]->setText(QString::number(f[i]));
    }
    m_links.btnUDPConClick(f);
}

void TNetModulesTab::Render() {
    const TMainWindowState& v = m_c.View;
    // Compared with the shown copy, so an unchanged list is not rebuilt, which would lose the
    // current selection.
    if (v.lbMAC != m_shownMac) {
        m_lbMAC->clear();
        for (const auto& entry : v.lbMAC) {
            const auto semi = entry.find(';');
            auto* item = new QTreeWidgetItem(m_lbMAC);
            item->setText(0, QString::fromStdString(entry.substr(0, semi)));
            if (semi != std::string::npos)
                item->setText(1, QString::fromStdString(entry.substr(semi + 1)));
        }
        m_shownMac = v.lbMAC;
    }
    m_lblMacCon->setText(QString::fromStdString(v.lblMacCon));
    m_cbUDPCon->setChecked(v.cbUDPCon);
    m_lblIFVersion->setText(QString::fromStdString(v.lblIFVersion));
    // Changed only on a difference, like the other state-driven widgets.
    if (m_gbChangeIP->isEnabled() != v.gbChangeIPEnabled)
        m_gbChangeIP->setEnabled(v.gbChangeIPEnabled);
}

} // namespace klv

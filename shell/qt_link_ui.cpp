/*
 * Builds the link side of the main window. It creates the serial and UDP channels, the transport
 * over both, the network handler and the link selection, installs the transport in the
 * configurator, and routes received lines and datagrams through the window's event handler. It
 * fills the empty shell ports, connects the module-menu actions it finds by object name, builds
 * the two network tabs and registers Render, which copies the view state back to these widgets.
 * The destructor detaches the channel callbacks first and then resets the ports and the transport.
 */
#include "shell/qt_link_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editing/qt_channel_panels.h"
#include "protocol/dispatcher.h"
#include "protocol/qt_module_reset_dialog.h"
#include "protocol/sequences.h"
#include "shell/main_window.h"
#include "core/version.h"

namespace klv {

namespace {

// Captions and hints carry their German id, so that the window's language
// switch sets them again.
template <typename W>
W* Tagged(W* w, const char* name, const char* id = nullptr, const char* hint = nullptr) {
    // The object name is always set; the text and hint ids are set only when given, as properties
    // on the widget.
    w->setObjectName(QString::fromUtf8(name));
    if (id)
        w->setProperty("klvText", QString::fromUtf8(id));
    if (hint)
        w->setProperty("klvHint", QString::fromUtf8(hint));
    return w;
}

// Inclusive bounds of one address field, used both to fill the field at start and to clamp what
// was typed.
struct FieldRange {
    int minimum, maximum;
};
// The first and the last part 1..254, the two middle ones 0..254.
constexpr std::array<FieldRange, 4> kAddressRanges{{{1, 254}, {0, 254}, {0, 254}, {1, 254}}};

class QtProcessStarter final : public IProcessStarter {
  public:
    bool FileExists(const std::string& path) override {
        return QFileInfo::exists(QString::fromStdString(path));
    }
    bool Start(const std::string& program, const std::string& dir) override {
        return QProcess::startDetached(QString::fromStdString(program), {},
                                       QString::fromStdString(dir));
    }
};

class QtMessageBox final : public IMessageBox {
  public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}
    void Error(const std::string& text) override {
        QMessageBox::warning(m_parent, QStringLiteral("KLV"), QString::fromStdString(text));
    }

  private:
    QWidget* m_parent;
};

} // namespace

// Accepts one to three decimal digits only; anything else, such as a sign or a space, gives
// minimum, as does a value outside the range. For example, "256" with 0..254 gives 0, "07" gives
// 7, and "" gives the minimum.
int AddressFieldValue(const std::string& text, int minimum, int maximum) {
    // The length check also keeps v within three digits, so the loop cannot overflow.
    if (text.empty() || text.size() > 3)
        return minimum;
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return minimum;
        v = v * 10 + (ch - '0');
    }
    return v < minimum || v > maximum ? minimum : v;
}

TLinkUi::TLinkUi(TMain& main, TWaits& waits, ComPortMap comPorts) : m_main(main), m_waits(waits) {
    TConfigurator& c = main.Config();
    // The serial channel and the link selection share m_lines, which is declared before them, so
    // it already exists when they are built.
    m_serial = std::make_unique<QtSerialChannel>(std::move(comPorts), c.Flags, m_lines);
    m_udp = std::make_unique<QtUdpChannel>(c.Net);
    m_transport = std::make_unique<QtTransport>(*m_serial, *m_udp);
    m_net = std::make_unique<Tnet>(c, waits, *m_udp);
    m_links = std::make_unique<TLinkSelection>(c, waits, *m_net, *m_serial, m_lines);
    m_resetDialog = new TModResetF(*c.Tr, &main);
    m_links->ResetChannelPanels = [this] { m_main.ChannelPanels().ResetChannelPanels(); };
    // From here on the configurator sends through the Qt transport; the destructor puts the
    // default transport back.
    c.Transport = m_transport.get();

    // Received text is handled like any other event: the handler, then the
    // window shows the result.
    m_serial->OnLine = [this](std::string_view line) {
        // The string_view is copied into the closure, so the handler does not depend on the
        // channel's buffer staying alive.
        const std::string copy(line);
        m_main.Handle([this, copy] { DispatchReply(m_main.Config(), copy); });
    };
    m_udp->OnDatagram = [this](std::string_view d, const std::string& from) {
        const std::string copy(d);
        m_main.Handle([this, copy, from] { m_net->udpServerUDPRead(copy, from); });
    };
    // Status and error reports go straight to Tnet, not through the handler, unlike lines and
    // datagrams.
    m_udp->OnStatus = [this](const std::string& text, TSocketStatus status) {
        m_net->udpServerStatus(text, status);
    };
    m_udp->OnError = [this](const std::string& text) { m_net->udpServerUDPException(text); };

    // A port the caller set already stays (tests replace the link scan).
    TShellPorts& ports = main.Ports();
    if (!ports.ScanLinks)
        ports.ScanLinks = [this](TMain&) { m_links->ScanLinks(); };
    if (!ports.ClearPartialLine)
        ports.ClearPartialLine = [this] { m_lines.ClearPartialLine(); };
    if (!ports.CloseSerialPort)
        ports.CloseSerialPort = [this] { m_serial->Close(); };
    if (!ports.LinkEntryClicked)
        ports.LinkEntryClicked = [this](const TMainWindowState::LinkMenuEntry& e) {
            m_links->mnComClick(e);
        };

    // Actions are looked up by object name; an action the window lacks is simply not connected.
    auto action = [&main](const char* name) {
        return main.findChild<QAction*>(QString::fromUtf8(name));
    };
    if (QAction* a = action("mnGetLinks"))
        connect(a, &QAction::triggered, this,
                [this] { m_main.Handle([this] { m_links->mnGetLinksClick(VersionText()); }); });
    if (QAction* a = action("mnNetwork"))
        connect(a, &QAction::triggered, this,
                [this] { m_main.Handle([this] { m_links->mnNetworkClick(); }); });
    if (QAction* a = action("mnClear"))
        connect(a, &QAction::triggered, this,
                [this] { m_main.Handle([this] { mnClearClick(); }); });
    if (QAction* a = action("mnScoutBox"))
        connect(a, &QAction::triggered, this, [this] {
            m_main.Handle([this] {
                QtProcessStarter starter;
                QtMessageBox box(&m_main);
                m_links->mnScoutBoxClick(m_main.Working().Folders.ToolsDir, starter, box);
            });
        });

    BuildEtherTab();
    BuildEthListTab();
    // The tabs are built after the window translated its components: give
    // their captions the current language now.
    main.TranslateComponents();
    // Render is registered last, once every widget it touches exists.
    main.AddRenderer([this] { Render(); });
}

TLinkUi::~TLinkUi() {
    // Closing the socket and the port reports a status change: nothing of
    // ours may hear it while it is being taken down.
    m_udp->OnDatagram = nullptr;
    m_udp->OnStatus = nullptr;
    m_udp->OnError = nullptr;
    m_serial->OnLine = nullptr;
    // The window outlives nothing of ours: its ports and transport are reset.
    TShellPorts kept;
    kept.ShowMessage = m_main.Ports().ShowMessage;
    m_main.Ports() = std::move(kept);
    m_main.Config().Transport = &DefaultTransport();
}

void TLinkUi::BuildEtherTab() {
    QWidget* page = m_main.Page("tsEther");
    auto* layout = new QVBoxLayout(page);

    auto* change = Tagged(new QGroupBox, "gbChangeIP", "Modul-IP aendern");
    // The group starts disabled; Render enables it from the view state's gbChangeIPEnabled,
    // finding it by object name.
    change->setEnabled(false);
    auto* changeLayout = new QVBoxLayout(change);
    m_gbIPCaption = Tagged(new QLabel, "gbIP");
    changeLayout->addWidget(m_gbIPCaption);
    layout->addWidget(change);

    auto* tcp = Tagged(new QGroupBox, "gbTcpCon", "Modul ueber IP im (W)LAN finden");
    auto* tcpLayout = new QHBoxLayout(tcp);
    for (int i = 0; i < 4; ++i) {
        // The fields are named edUDPIP1 to edUDPIP4.
        auto* field = Tagged(new QLineEdit, ("edUDPIP" + std::to_string(i + 1)).c_str());
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(44);
        // The validator allows any number from 0 to 999 while typing; each field's own range is
        // applied when editing finishes. For example, 300 in the first field becomes 1.
        field->setValidator(new QIntValidator(0, 999, field));
        field->setText(QString::number(kAddressRanges[i].minimum));
        // The context object is the field itself, so the connection ends with the field; i is
        // captured by value to pick that field's range.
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
    auto* port = Tagged(new QLabel(QString::number(m_main.Config().Net.IpPort)), "lblUdpPort");
    tcpLayout->addWidget(port);
    auto* connectButton = Tagged(new QPushButton, "btnUDPCon", "Verbinden");
    tcpLayout->addWidget(connectButton);
    m_cbUDPCon = Tagged(new QCheckBox, "cbUDPCon");
    // The check box only shows the UDP link's state: mouse input and focus are off, and Render
    // sets it from cbUDPCon.
    m_cbUDPCon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cbUDPCon->setFocusPolicy(Qt::NoFocus);
    tcpLayout->addWidget(m_cbUDPCon);
    tcpLayout->addStretch(1);
    layout->addWidget(tcp);
    connect(connectButton, &QPushButton::clicked, this,
            [this] { m_main.Handle([this] { btnUDPConClick(); }); });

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
            [this] { m_main.Handle([this] { m_links->btnMacScanClick(); }); });
    connect(macConnect, &QPushButton::clicked, this,
            [this] { m_main.Handle([this] { m_links->btnMacConClick(); }); });
    // The clicked row's index is passed on, so the link selection works with positions in its
    // lbMAC list, which Render shows in the same order.
    connect(m_lbMAC, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int index = m_lbMAC->indexOfTopLevelItem(item);
        m_main.Handle([this, index] { m_links->lbMACClick(index); });
    });

    auto* version = Tagged(new QGroupBox, "gbIFVersion", "Ethernet Interface");
    auto* versionLayout = new QHBoxLayout(version);
    m_lblIFVersion = Tagged(new QLabel, "lblIFVersion");
    versionLayout->addWidget(m_lblIFVersion);
    layout->addWidget(version);
}

void TLinkUi::BuildEthListTab() {
    QWidget* page = m_main.Page("tsEthList");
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
    // The Log box writes the view state directly, without the handler. Render sets the box only
    // when it differs from the state, so setting it back does not start another toggle.
    connect(m_cbEthList, &QCheckBox::toggled, this,
            [this](bool on) { m_main.Config().View.cbEthList = on; });
    connect(clear, &QPushButton::clicked, this,
            [this] { m_main.Handle([this] { m_main.Config().View.lbEther.clear(); }); });
}

// Each field is clamped again and written back before connecting, so a field still being edited
// cannot send an out-of-range part. For example, "0" in the last field sends 1.
void TLinkUi::btnUDPConClick() {
    std::array<int, 4> f{};
    for (int i = 0; i < 4; ++i) {
        f[i] = AddressFieldValue(m_edUDPIP[i]->text().toStdString(), kAddressRanges[i].minimum,
                                 kAddressRanges[i].maximum);
        m_edUDPIP[i]->setText(QString::number(f[i]));
    }
    m_links->btnUDPConClick(f);
}

void TLinkUi::mnClearClick() {
    ClearModule(m_main.Config(), m_waits, *m_resetDialog);
}

void TLinkUi::Render() {
    const TMainWindowState& v = m_main.Config().View;
    // Entries have the form "MAC;IP"; an entry without a semicolon fills only the MAC column. The
    // tree is rebuilt only when the list changed.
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
    m_gbIPCaption->setText(QString::fromStdString(v.gbIPCaption));
    if (m_cbEthList->isChecked() != v.cbEthList)
        m_cbEthList->setChecked(v.cbEthList);
    // The log list grows incrementally: m_etherShown counts the items already shown, and only a
    // shorter state list, as after "Liste loeschen", clears and refills it. For example, with 5 in
    // the state and 3 shown, items 3 and 4 are added.
    if (v.lbEther.size() < m_etherShown) {
        m_lbEther->clear();
        m_etherShown = 0;
    }
    for (; m_etherShown < v.lbEther.size(); ++m_etherShown)
        m_lbEther->addItem(QString::fromStdString(v.lbEther[m_etherShown]));
    // Looked up by name on each render, since the group is not kept in a member.
    if (auto* change = m_main.findChild<QGroupBox*>(QStringLiteral("gbChangeIP")))
        change->setEnabled(v.gbChangeIPEnabled);
}

} // namespace klv

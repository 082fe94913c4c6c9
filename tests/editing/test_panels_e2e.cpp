// The typical request end to end: open the serial link to klvsim over a
// pseudo-terminal, read, change channel 2 in its panel, write, and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <memory>

#include "editing/qt_channel_panels.h"
#include "link/link_selection.h"
#include "link/qt_channels.h"
#include "link/qt_clock.h"
#include "protocol/dispatcher.h"
#include "protocol/sequences.h"
#include "protocol/watchdog.h"
#include "tools/klvsim/simulator.h"

using namespace klv;

namespace {

// Ports of this test's own; the serial tests open no socket towards them.
quint16 PortBase() { return static_cast<quint16>(46000 + (QCoreApplication::applicationPid() % 2000) * 3); }

class PanelsE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        klvsim::SimOptions o;
        o.serial = true;
        o.discoveryPort = PortBase();
        o.macPort = static_cast<quint16>(PortBase() + 1);
        o.ipPort = static_cast<quint16>(PortBase() + 2);
        sim = std::make_unique<klvsim::Simulator>(o);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        c.Net.BroadcastAddress = "127.255.255.255";
        c.Net.DiscoveryPort = o.discoveryPort;
        c.Net.MacPort = o.macPort;
        c.Net.IpPort = o.ipPort;
        ComPortMap map;
        map.Set(3, sim->serialPath().toStdString());
        serial = std::make_unique<QtSerialChannel>(map, c, lines);
        udp = std::make_unique<QtUdpChannel>(c.Net);
        transport = std::make_unique<QtTransport>(*serial, *udp);
        net = std::make_unique<Tnet>(c, waits, *udp);
        links = std::make_unique<TLinkSelection>(c, waits, *net, *serial, lines);
        c.Transport = transport.get();
        serial->OnLine = [this](std::string_view l) { DispatchReply(c, l); };

        auto* grid = new QGridLayout(&page);
        for (int i = 0; i < kChannelCount; ++i) {
            auto* box = new QGroupBox(QStringLiteral("Ausgang %1").arg(i));
            box->setObjectName(QStringLiteral("gbCH%1").arg(i));
            grid->addWidget(box, i / 4, i % 4);
        }
        panels = std::make_unique<TChannelPanels>(c, &page);
        panels->ResetChannelPanels();
    }

    // Waits for the read that an operation started to finish.
    bool Identified(int ms = 4000) {
        waits.WaitForFlag(ms, c.Flags.ModuleIdentified);
        return c.Flags.ModuleIdentified;
    }
    QString Marker(int n) {
        return page.findChild<QLabel*>(QStringLiteral("lblChanged%1").arg(n))->text();
    }

    QtClock clock;
    TWaits waits{clock};
    TConfigurator c;
    TLineAssembler lines;
    std::unique_ptr<klvsim::Simulator> sim;
    std::unique_ptr<QtSerialChannel> serial;
    std::unique_ptr<QtUdpChannel> udp;
    std::unique_ptr<QtTransport> transport;
    std::unique_ptr<Tnet> net;
    std::unique_ptr<TLinkSelection> links;
    QWidget page;
    std::unique_ptr<TChannelPanels> panels;
};

TEST_F(PanelsE2E, ChangeChannelTwoInItsPanelAndWriteIt) {
    links->OpenSerialLink(3);
    ASSERT_TRUE(Identified());
    klvsim::ModuleEngine& module = *sim->serialModule();
    ASSERT_EQ(c.Model.Channels, module.state().channels);
    panels->Render();
    EXPECT_EQ(Marker(2), "");

    auto* cbFunc2 = page.findChild<QComboBox*>(QStringLiteral("cbFunc2"));
    cbFunc2->setCurrentIndex(cfOnDelay);
    emit cbFunc2->activated(cfOnDelay);
    EXPECT_EQ(Marker(2), "Einstellungen veraendert");
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben ?");
    const TChannelRec edited = c.Model.Channels[2];
    EXPECT_EQ(edited.Func(), cfOnDelay);
    EXPECT_EQ(edited.InputMask(), 0x04);

    WriteConfiguration(c, waits);
    EXPECT_EQ(module.state().channels[2], edited);
    c.Flags.ModuleIdentified = false;
    ASSERT_TRUE(Identified()); // the read that ends the write
    panels->Render();

    EXPECT_EQ(c.Model.ModuleChannels[2], edited);
    EXPECT_EQ(c.Model.Channels, module.state().channels);
    for (int i = 0; i < kChannelCount; ++i)
        EXPECT_EQ(Marker(i), "") << i;
    EXPECT_EQ(c.View.btnWriteConfigCaption, "Modul ueberschreiben");
    EXPECT_EQ(cbFunc2->currentIndex(), cfOnDelay);
}

class AcceptAs final : public IWatchdogDialog {
  public:
    explicit AcceptAs(TWatchdogSetting s) : m_s(s) {}
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput&) override { return m_s; }

  private:
    TWatchdogSetting m_s;
};

TEST_F(PanelsE2E, WatchdogSetOnTheModuleReservesItsOutputsAfterTheRead) {
    links->OpenSerialLink(3);
    ASSERT_TRUE(Identified());
    klvsim::ModuleEngine& module = *sim->serialModule();

    AcceptAs dialog({30, 0x05, false});
    mnSetWDClick(c, dialog);
    waits.DelayPumping(300);
    EXPECT_EQ(module.state().watchdog, (TWatchdogSetting{30, 0x05, false}));

    c.Flags.ModuleIdentified = false;
    ReadModule(c);
    ASSERT_TRUE(Identified());
    EXPECT_EQ(c.Model.Watchdog, (TWatchdogSetting{30, 0x05, false}));
    for (int i : {0, 2}) {
        EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("lbl%1E").arg(i))->text(), "Watchdog Signal");
        EXPECT_EQ(page.findChild<QComboBox*>(QStringLiteral("cbFunc%1").arg(i))->currentIndex(), cfNone);
    }
}

} // namespace

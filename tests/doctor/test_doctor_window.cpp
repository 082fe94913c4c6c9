// The window "Diagnose": opened from its entry in the link menu, it runs the
// doctor on the probe it is given and shows the findings with what to do,
// in German and, after a language switch, in English.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>

#include "doctor/qt_doctor_dialog.h"
#include "ui/qt_language.h"

namespace klv {
namespace {

class TDataProbe final : public IDoctorProbe {
  public:
    // Counts the calls to Probe. The test expects 1 after the menu entry fires and 2 after "Check
    // again".
    int Runs = 0;
    std::vector<TNetInterface> Interfaces() override {
        return {{"lo", "127.0.0.1", 8, "", true, true}};
    }
    std::vector<TSerialDevice> SerialDevices() override {
        TSerialDevice d;
        d.Device = "/dev/ttyUSB0";
        d.ComNumber = 4;
        // With NoPermission, user anna and group dialout, the doctor writes the COM4 text and the
        // usermod fix for anna.
        d.Access = TSerialAccess::NoPermission;
        d.Facts.UserName = "anna";
        d.Facts.GroupName = "dialout";
        return {d};
    }
    TDoctorResults Probe(const TDoctorPlan& plan) override {
        ++Runs;
        // Kept so the test can see that the broadcast address from the context reached the plan.
        Plan = plan;
        TDoctorResults r;
        TDoctorAnswer a;
        a.MacText = "002.075.076.000.000.002";
        a.AnsweredFrom = "127.0.0.1";
        a.Interface = "lo";
        a.Broadcast = "127.255.255.255";
        // This address lies outside the subnet of lo, which is what triggers the outside-subnets
        // finding and its Change IP advice.
        a.Ip = std::array<int, 4>{192, 0, 2, 50};
        r.Answers = {a};
        return r;
    }
    std::vector<std::string> FilterRules() override { return {}; }
    TDoctorPlan Plan;
};

TEST(DoctorWindow, MenuEntryRunsTheDoctorAndShowsWhatToDo) {
    QtLanguage language;
    ASSERT_TRUE(language.SelectLanguage("de"));
    QMenu mnLink;
    TDataProbe probe;
    TDoctorContext context;
    context.Options.Net.BroadcastAddress = "127.255.255.255";
    TDoctorUi ui(
        language, &mnLink, [&] { return context; }, {}, nullptr,
        [&probe](const TDoctorContext&) -> std::unique_ptr<IDoctorProbe> {
            // The window owns what it is given: hand it a forwarder.
            struct TForward final : IDoctorProbe {
                // Holds a reference, so the probe must outlive ui. It is declared before ui and so
                // is destroyed after it.
                IDoctorProbe& P;
                explicit TForward(IDoctorProbe& p) : P(p) {}
                std::vector<TNetInterface> Interfaces() override { return P.Interfaces(); }
                std::vector<TSerialDevice> SerialDevices() override { return P.SerialDevices(); }
                TDoctorResults Probe(const TDoctorPlan& plan) override { return P.Probe(plan); }
                std::vector<std::string> FilterRules() override { return P.FilterRules(); }
            };
            return std::make_unique<TForward>(probe);
        });
    ASSERT_TRUE(ui.Entry());
    EXPECT_EQ(ui.Entry()->text(), QString::fromUtf8("Diagnose …"));
    EXPECT_TRUE(mnLink.actions().contains(ui.Entry()));

    // The probe runs inside trigger itself, because Runs is already 1 on the next line.
    ui.Entry()->trigger();
    TDoctorDialog& dialog = ui.Dialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(probe.Runs, 1);
    EXPECT_EQ(probe.Plan.Net.BroadcastAddress, "127.255.255.255");
    // These pointers are reused after the language switch. The same label and browser must
    // therefore be rewritten in place, not replaced.
    const auto* summary = dialog.findChild<QLabel*>("lblDoctorSummary");
    const auto* findings = dialog.findChild<QTextBrowser*>("tbDoctorFindings");
    ASSERT_TRUE(summary && findings);
    EXPECT_EQ(summary->text(), QString::fromUtf8("2 Befund(e) mit Handlungsbedarf."));
    const QString de = findings->toPlainText();
    EXPECT_TRUE(de.contains(QString::fromUtf8(
        "COM4 (/dev/ttyUSB0): der Benutzer anna darf es nicht öffnen (nicht in der Gruppe "
        "dialout).")))
        << de.toStdString();
    EXPECT_TRUE(de.contains("sudo usermod -aG dialout anna")) << de.toStdString();
    EXPECT_TRUE(de.contains(QString::fromUtf8("hat die Adresse 192.0.2.50, außerhalb aller "
                                              "Subnetze")))
        << de.toStdString();
    EXPECT_TRUE(de.contains(QString::fromUtf8("IP ändern"))) << de.toStdString();
    EXPECT_EQ(dialog.windowTitle(), "Diagnose");

    // SelectLanguage alone does not change the texts the test checks; Retranslate rewrites the
    // menu entry and the dialog.
    ASSERT_TRUE(language.SelectLanguage("en"));
    ui.Retranslate();
    EXPECT_EQ(ui.Entry()->text(), QString::fromUtf8("Diagnosis …"));
    EXPECT_EQ(summary->text(), "2 finding(s) need action.");
    EXPECT_TRUE(findings->toPlainText().contains("outside every subnet of this computer"));
    EXPECT_TRUE(findings->toPlainText().contains("press Change IP on the tab Network modules"));

    // "Check again" runs it anew.
    auto* again = dialog.findChild<QPushButton*>("btnDoctorAgain");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), "Check again");
    // The click runs the probe again right away; no event pumping is needed before Runs reaches 2.
    again->click();
    EXPECT_EQ(probe.Runs, 2);
}

} // namespace
} // namespace klv

/*
 * Builds the IP group inside the host box: a DHCP box, four rows of four octet fields, a
 * user/password pair and the send buttons. Each user event goes through Run to TInterfaceSettings
 * or straight into the configurator's View. Run passes the handler to m_handle when one is set,
 * otherwise calls it, and then always calls Render. Render rebuilds every widget from the settings
 * view, m_c.View and m_c.Model. A widget is written only when its shown value differs, so a redraw
 * after a keystroke leaves the text being typed alone.
 */
#include "editing/qt_interface_settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

// Row g of the address grid names its fields "ed" + kGroupNames[g] + column number, counting from
// 1; row 2, column 0 becomes "edGW1".
constexpr const char* kGroupNames[4] = {"IP", "NM", "GW", "TI"};
// kCaptionNames and kCaptionIds are parallel: index g names and labels the caption of address row
// g, and index 4 is the user/password caption.
constexpr const char* kCaptionNames[5] = {"lblIP", "lblNM", "lblGW", "lblTI", "lbluserpass"};
constexpr const char* kCaptionIds[5] = {"IP-Nummer", "Netzmaske", "Gateway", "RTU Target IP",
                                        "Anwender / Passwort"};

} // namespace

TInterfaceSettingsGroup::TInterfaceSettingsGroup(TConfigurator& c, QGroupBox* host,
                                                 THandleEvent handle)
    : m_c(c), m_handle(std::move(handle)), m_settings(std::make_unique<TInterfaceSettings>(c)) {
    // The lambda captures this and host; m_settings is owned by this group, so the callback goes
    // away with it.
    m_settings->ShowMessage = [host, this](const std::string& text) {
        QMessageBox::information(host, QString::fromStdString(m_c.T("KLV Konfigurator")),
                                 QString::fromStdString(text));
    };
    // No text the validator lets through turns into -1, so the first Render sets every field's
    // text from the model.
    m_shown.fill(-1);

    // As wide as the fields need: the page's other groups take the rest.
    host->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Layout from top to bottom: the IP group, the button grid, then a stretch that keeps both at
    // the top.
    auto* outer = new QVBoxLayout(host);
    m_gbIP = Named(new QGroupBox, "gbIP");
    outer->addWidget(m_gbIP);
    auto* grid = new QGridLayout(m_gbIP);

    m_cbDHCP = Tagged(new QCheckBox(QStringLiteral("DHCP")), "cbDHCP");
    grid->addWidget(m_cbDHCP, 0, 1);
    // clicked is emitted only for user clicks, not for setChecked, so Render's update of the box
    // does not call cbDHCPChange again.
    connect(m_cbDHCP, &QCheckBox::clicked, this,
            [this](bool on) { Run([this, on] { m_settings->cbDHCPChange(on); }); });

    // The DHCP box holds grid row 0, so address row g sits in grid row g + 1, with its caption in
    // column 0 and its four fields in column 1.
    for (int g = 0; g < 4; ++g) {
        m_captions[static_cast<std::size_t>(g)] =
            Tagged(new QLabel, kCaptionNames[g], kCaptionIds[g]);
        grid->addWidget(m_captions[static_cast<std::size_t>(g)], g + 1, 0);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            // f flattens row and column to 0..15: the third field of row 2 is 2 * 4 + 2 = 10. The
            // same index selects m_fields, m_shown and the model value in Render.
            const int f = g * 4 + i;
            const std::string name = std::string("ed") + kGroupNames[g] + std::to_string(i + 1);
            auto* field = Named(new QLineEdit, name.c_str());
            field->setMaxLength(3);
            field->setAlignment(Qt::AlignCenter);
            field->setFixedWidth(40);
            // The validator accepts 0..999, so a number such as 300 still reaches edIPChange;
            // checking the range is left to the settings object.
            field->setValidator(new QIntValidator(0, 999, field));
            // textEdited comes only from typing, not from Render's setText. Empty text converts to
            // 0, so clearing a field sends 0.
            connect(field, &QLineEdit::textEdited, this, [this, f](const QString& text) {
                const int value = text.toInt();
                // Because the typed value is recorded first, Render sees no difference and does
                // not rewrite the text. Typing "07" keeps "07" rather than turning it into "7".
                m_shown[static_cast<std::size_t>(f)] = value; // the field shows it already
                Run([this, f, value] { m_settings->edIPChange(f, value); });
            });
            // editingFinished runs on Return or when focus leaves, and passes the raw text for the
            // settings object to judge.
            connect(field, &QLineEdit::editingFinished, this, [this, f, field] {
                const std::string text = field->text().toStdString();
                Run([this, f, text] { m_settings->edIPInvalidEntry(f, text); });
            });
            m_fields[static_cast<std::size_t>(f)] = field;
            row->addWidget(field);
            if (i < 3)
                row->addWidget(new QLabel(QStringLiteral(".")));
        }
        row->addStretch(1);
        grid->addLayout(row, g + 1, 1);
    }

    // The fifth caption takes grid row 5, under the four address rows.
    m_captions[4] = Tagged(new QLabel, kCaptionNames[4], kCaptionIds[4]);
    grid->addWidget(m_captions[4], 5, 0);
    auto* account = new QHBoxLayout;
    m_edtuser = Named(new QLineEdit, "edtuser");
    m_edtpass = Named(new QLineEdit, "edtpass"); // shown in clear, as the module keeps it
    for (QLineEdit* e : {m_edtuser, m_edtpass})
        e->setMaxLength(kInterfaceUserMaxChars);
    account->addWidget(m_edtuser);
    account->addWidget(new QLabel(QStringLiteral("/")));
    account->addWidget(m_edtpass);
    grid->addLayout(account, 5, 1);
    // User and password edits bypass m_settings and go straight into m_c.View. Render then finds
    // the field equal to the state and leaves the cursor where it is.
    connect(m_edtuser, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string t = text.toStdString();
        Run([this, t] { m_c.View.edtuser = t; });
    });
    connect(m_edtpass, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string t = text.toStdString();
        Run([this, t] { m_c.View.edtpass = t; });
    });

    auto* buttons = new QGridLayout;
    m_btnChangeIP = Tagged(new QPushButton, "btnChangeIP", "IP aendern");
    m_btnSendIP = Tagged(new QPushButton, "btnSendIP", "IP senden");
    m_btnSendUser = Tagged(new QPushButton, "btnSendUser", "Anwender ueberschreiben");
    m_btnSendPass = Tagged(new QPushButton, "btnSendPass", "Passwort ueberschreiben");
    auto* factory = Tagged(new QPushButton, "btnSetFactoryIP", "Werkseinstellung laden");
    factory->setEnabled(false); // no state offers it
    buttons->addWidget(m_btnChangeIP, 0, 0);
    buttons->addWidget(m_btnSendIP, 0, 1);
    buttons->addWidget(m_btnSendUser, 1, 0, 1, 2);
    buttons->addWidget(m_btnSendPass, 2, 0, 1, 2);
    buttons->addWidget(factory, 3, 0, 1, 2);
    outer->addLayout(buttons);
    outer->addStretch(1);
    connect(m_btnChangeIP, &QPushButton::clicked, this,
            [this] { Run([this] { m_settings->btnChangeIPClick(); }); });
    connect(m_btnSendIP, &QPushButton::clicked, this,
            [this] { Run([this] { m_settings->btnSendIPClick(); }); });
    // The fields become the request at the click.
    const auto login = [this] {
        return TInterfaceLogin{m_edtuser->text().toStdString(), m_edtpass->text().toStdString()};
    };
    // l is copied into the handler, so the request keeps its text even if m_handle runs the
    // handler later.
    connect(m_btnSendUser, &QPushButton::clicked, this,
            [this, login] { Run([this, l = login()] { m_settings->btnSendUserClick(l); }); });
    connect(m_btnSendPass, &QPushButton::clicked, this,
            [this, login] { Run([this, l = login()] { m_settings->btnSendPassClick(l); }); });

    // The first Render fills the widgets before any event can arrive.
    Render();
}

TInterfaceSettingsGroup::~TInterfaceSettingsGroup() = default;

// Render runs as soon as m_handle returns, whether m_handle ran the handler at once or not.
void TInterfaceSettingsGroup::Run(const std::function<void()>& handler) {
    if (m_handle)
        m_handle(handler);
    else
        handler();
    Render();
}

void TInterfaceSettingsGroup::Render() {
    const TInterfaceSettingsView& s = m_settings->View();
    const TMainWindowState& v = m_c.View;
    m_gbIP->setTitle(QString::fromStdString(v.gbIPCaption));
    m_gbIP->setEnabled(s.gbIPEnabled);
    for (QLabel* caption : m_captions)
        caption->setEnabled(s.CaptionsEnabled);
    if (m_cbDHCP->isChecked() != m_c.Model.Ethernet.Dhcp)
        m_cbDHCP->setChecked(m_c.Model.Ethernet.Dhcp);
    m_cbDHCP->setEnabled(s.cbDHCPEnabled);

    // One flag locks all sixteen fields, user, password and the two account buttons together.
    const bool editable = !s.FieldsLocked;
    const TColor colour = s.FieldColor();
    for (int f = 0; f < kInterfaceFieldCount; ++f) {
        QLineEdit* field = m_fields[static_cast<std::size_t>(f)];
        const int value = InterfaceField(m_c.Model.Ethernet, f);
        // Comparing against m_shown rather than the field's text lets a user's own spelling of the
        // same number stand.
        if (m_shown[static_cast<std::size_t>(f)] != value) {
            field->setText(QString::number(value));
            m_shown[static_cast<std::size_t>(f)] = value;
        }
        field->setEnabled(editable);
        SetFieldColor(field, colour);
    }
    for (QLineEdit* e : {m_edtuser, m_edtpass}) {
        e->setEnabled(editable);
        SetFieldColor(e, colour);
    }
    // Writing only on a difference keeps the cursor and selection of a field that already matches.
    if (m_edtuser->text().toStdString() != v.edtuser)
        m_edtuser->setText(QString::fromStdString(v.edtuser));
    if (m_edtpass->text().toStdString() != v.edtpass)
        m_edtpass->setText(QString::fromStdString(v.edtpass));
    m_btnSendUser->setEnabled(editable);
    m_btnSendPass->setEnabled(editable);
    // The change button follows the window state, while the send button follows the settings view.
    m_btnChangeIP->setEnabled(v.btnChangeIPEnabled);
    m_btnSendIP->setEnabled(s.btnSendIPEnabled);
}

} // namespace klv

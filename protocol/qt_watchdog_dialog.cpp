/*
 * Puts the watchdog setting on Qt. Twdog keeps its truth in a TWatchdogDialogState: each control
 * handler calls a state function and then Render copies the whole state back onto the widgets.
 * Exec retranslates, loads the input into the state, renders, runs modally and on acceptance
 * returns what btnSetWDClick makes of the state. TWatchdogUi connects the main window's btnWD and
 * mnSetWD to btnWDClick and mnSetWDClick, passes each through the optional event handler, and
 * afterwards renders the button and menu entry from the configurator's view.
 */
#include "protocol/qt_watchdog_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

// ---------------------------------------------------------------- Twdog

Twdog::Twdog(const ITranslator& tr, QWidget* parent) : QDialog(parent), m_tr(tr) {
    setObjectName(QStringLiteral("Twdog"));
    auto* layout = new QVBoxLayout(this);

    m_gbWD = Named(new QGroupBox, "gbWD");
    auto* time = new QHBoxLayout(m_gbWD);
    m_edWD = Named(new QLineEdit, "edWD");
    // Read-only: the time changes only through the spin halves and the "0" button, which go
    // through the state.
    m_edWD->setReadOnly(true);
    m_edWD->setAlignment(Qt::AlignCenter);
    time->addWidget(m_edWD, 1);
    // spinWD: the up and down halves of one up/down button.
    auto* spin = Named(new QWidget, "spinWD");
    auto* halves = new QVBoxLayout(spin);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    m_up = Named(new QToolButton, "spinWDUp");
    m_up->setArrowType(Qt::UpArrow);
    m_down = Named(new QToolButton, "spinWDDown");
    m_down->setArrowType(Qt::DownArrow);
    halves->addWidget(m_up);
    halves->addWidget(m_down);
    time->addWidget(spin);
    m_btnClear = Named(new QPushButton(QStringLiteral("0")), "btnClear");
    time->addWidget(m_btnClear);
    m_cbPing = Named(new QCheckBox(QStringLiteral("P")), "cbPing");
    time->addWidget(m_cbPing);
    layout->addWidget(m_gbWD);

    m_cgOut = Named(new QGroupBox, "cgOut");
    auto* boxes = new QHBoxLayout(m_cgOut);
    // Box i stands for bit i of the state's Outputs.
    for (int i = 0; i < kChannelCount; ++i) {
        auto* box = new QCheckBox(QString::number(i));
        box->setObjectName(QStringLiteral("cgOut%1").arg(i));
        boxes->addWidget(box);
        m_out[static_cast<std::size_t>(i)] = box;
        // After the state takes the tick, Render redraws every box, so what a box shows is
        // whatever the state holds.
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) {
            SetOutputBox(m_state, i, ticked);
            Render();
        });
    }
    layout->addWidget(m_cgOut);

    auto* buttons = new QHBoxLayout;
    m_btnSetWD = Named(new QPushButton, "btnSetWD");
    m_btnCancel = Named(new QPushButton, "btnCancel");
    m_btnSetWD->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_btnSetWD);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    connect(m_up, &QToolButton::clicked, this, [this] {
        spinWDUp(m_state, m_tr);
        Render();
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        spinWDDown(m_state, m_tr);
        Render();
    });
    connect(m_btnClear, &QPushButton::clicked, this, [this] {
        btnClearClick(m_state, m_tr);
        Render();
    });
    connect(m_cbPing, &QCheckBox::clicked, this, [this](bool ticked) {
        SetPingBox(m_state, ticked);
        Render();
    });
    // Both end the modal loop directly; the setting is taken from the state only when Exec sees
    // acceptance.
    connect(m_btnSetWD, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Twdog::Retranslate() {
    setWindowTitle(Text(m_tr.Translate("Ueberwachung")));
    m_gbWD->setTitle(Text(" " + m_tr.Translate("Kommunikationsueberwachung") + " "));
    m_cbPing->setToolTip(Text(m_tr.Translate("Als \"Ping\" ausfuehren")));
    m_cgOut->setTitle(Text(" " + m_tr.Translate("Ausgang 0..7 nach Ablauf setzen") + " "));
    m_btnSetWD->setText(Text(m_tr.Translate("Uebernehmen")));
    m_btnCancel->setText(Text(m_tr.Translate("Verwerfen")));
}

void Twdog::Render() {
    m_edWD->setText(Text(m_state.edWD));
    m_cgOut->setEnabled(m_state.cgOutEnabled);
    for (int i = 0; i < kChannelCount; ++i)
        m_out[static_cast<std::size_t>(i)]->setChecked((m_state.Outputs >> i) & 1);
    m_cbPing->setEnabled(m_state.cbPingEnabled);
    m_cbPing->setChecked(m_state.Ping);
}

std::optional<TWatchdogSetting> Twdog::Exec(const TWatchdogDialogInput& input) {
    Retranslate();
    // The state is reloaded on every Exec, so nothing from a cancelled run survives.
    LoadWatchdogDialog(m_state, input, m_tr);
    Render();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return btnSetWDClick(m_state);
}

// ---------------------------------------------------------------- TWatchdogUi

// btnWDClick writes "Watchdog\r???" into the state before the dialog opens;
// the button shows it while the dialog is up.
class TWatchdogUi::ShowFirst final : public IWatchdogDialog {
  public:
    explicit ShowFirst(TWatchdogUi& ui) : m_ui(ui) {}
    std::optional<TWatchdogSetting> Exec(const TWatchdogDialogInput& input) override {
        // The modal exec blocks and Run renders only after it returns, so rendering here makes
        // btnWDClick's change visible while the dialog is open.
        m_ui.Render();
        return m_ui.m_dialog->Exec(input);
    }

  private:
    TWatchdogUi& m_ui;
};

TWatchdogUi::TWatchdogUi(TConfigurator& c, QAbstractButton* btnWD, QAction* mnSetWD,
                         THandleEvent handle, QWidget* dialogParent, IWatchdogDialog* dialog)
    : m_c(c), m_btnWD(btnWD), m_mnSetWD(mnSetWD), m_handle(std::move(handle)),
      m_showFirst(std::make_unique<ShowFirst>(*this)) {
    // Without a given dialog an own Twdog is made under dialogParent; if that parent deletes it
    // first, the QPointer turns null and the destructor's delete does nothing.
    if (!dialog) {
        m_own = new Twdog(*c.Tr, dialogParent);
        dialog = m_own.data();
    }
    m_dialog = dialog;
    if (m_btnWD)
        connect(m_btnWD, &QAbstractButton::clicked, this,
                [this] { Run([this] { btnWDClick(m_c, *m_showFirst); }); });
    if (m_mnSetWD)
        connect(m_mnSetWD, &QAction::triggered, this,
                [this] { Run([this] { mnSetWDClick(m_c, *m_dialog); }); });
    Render();
}

TWatchdogUi::~TWatchdogUi() {
    delete m_own.data();
}

// Without an event handler the handler runs directly; either way the button and menu entry are
// rendered afterwards.
void TWatchdogUi::Run(const std::function<void()>& handler) {
    if (m_handle)
        m_handle(handler);
    else
        handler();
    Render();
}

void TWatchdogUi::Render() {
    const TMainWindowState& v = m_c.View;
    // The QPointer is null once the button is destroyed, so a vanished widget is skipped.
    if (m_btnWD) {
        m_btnWD->setEnabled(v.btnWDEnabled);
        m_btnWD->setText(DisplayText(v.btnWDCaption));
        m_btnWD->setChecked(v.btnWDDown);
        SetTextColor(m_btnWD, v.btnWDColor, QPalette::ButtonText);
    }
    if (m_mnSetWD)
        m_mnSetWD->setEnabled(v.mnSetWDEnabled);
}

} // namespace klv

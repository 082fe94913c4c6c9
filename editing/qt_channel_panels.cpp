/*
 * Connects eight QtChannelPanel widgets to one TChannelEditor. Every control signal lands in one
 * shared slot per event kind, which reads the channel from the sending control's "tag" property.
 * The matching editor handler then runs, wrapped by the optional event handler if one was given.
 * All panels are redrawn from the editor's state afterwards. The editor can also ask for one panel
 * to be redrawn through its OnPanelShown hook; the destructor clears that hook again.
 */
#include "editing/qt_channel_panels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

// The channel of a control: its "tag".
int TagOf(const QObject* control) {
    // No sender gives -1, which ValidChannel rejects, so the slot does nothing.
    return control ? control->property("tag").toInt() : -1;
}

bool ValidChannel(int n) {
    return n >= 0 && n < kChannelCount;
}

} // namespace

TChannelPanels::TChannelPanels(TConfigurator& c, QWidget* page, THandleEvent handle)
    : m_c(c), m_handle(std::move(handle)), m_editor(std::make_unique<TChannelEditor>(c)) {
    auto* grid = new QGridLayout(page);
    for (int n = 0; n < kChannelCount; ++n) {
        auto* box = new QGroupBox;
        box->setObjectName(QStringLiteral("gbCH%1").arg(n));
        Tag(box, "Ausgang", QStringLiteral(" %1").arg(n));
        box->setTitle(QString::fromStdString(c.T("Ausgang")) + QStringLiteral(" %1").arg(n));
        // Two rows of four: channel 5 goes to row 5/4 = 1, column 5%4 = 1.
        grid->addWidget(box, n / 4, n % 4);
        auto* layout = new QVBoxLayout(box);
        // The panel fills its box; the box's frame and caption are margin enough.
        layout->setContentsMargins(3, 2, 3, 2);
        auto* panel = new QtChannelPanel(n, box);
        layout->addWidget(panel);
        m_panels[static_cast<std::size_t>(n)] = panel;

        connect(panel->cbFunc(), &QComboBox::activated, this, &TChannelPanels::cbFuncSelect);
        connect(panel->cbTB(TTimeSlot::T1), &QComboBox::activated, this,
                &TChannelPanels::cbT1BSelect);
        connect(panel->cbTB(TTimeSlot::T2), &QComboBox::activated, this,
                &TChannelPanels::cbT2BSelect);
        connect(panel->seT(TTimeSlot::T1), &QSpinBox::valueChanged, this,
                &TChannelPanels::seT1Change);
        connect(panel->seT(TTimeSlot::T2), &QSpinBox::valueChanged, this,
                &TChannelPanels::seT2Change);
        connect(panel->lblE(), &TInputLinkLabel::clicked, this, &TChannelPanels::lblEClick);
        for (int i = 0; i < kChannelCount; ++i)
            connect(panel->btnE(i), &QToolButton::clicked, this, &TChannelPanels::btnEClick);
        // The lists are filled before the Render at the end of the constructor, so the indices it
        // selects already exist.
        panel->FillLists(*m_c.Tr);
    }
    // The editor redraws a single panel through this hook, without a full Render.
    m_editor->OnPanelShown = [this](int n) { RenderPanel(n); };
    Render();
}

TChannelPanels::~TChannelPanels() {
    // Clears the hook, so the editor holds no callback into this object while it is torn down.
    m_editor->OnPanelShown = nullptr;
}

void TChannelPanels::Run(const std::function<void()>& handler) {
    // With a handler wrapper, the editor call runs inside it; without one, it runs directly.
    if (m_handle)
        m_handle(handler);
    else
        handler();
    // Runs after every event, so all eight panels show the editor's state even when the event
    // changed more than the sender's channel.
    Render();
}

void TChannelPanels::RenderPanel(int n) {
    if (!ValidChannel(n))
        return;
    // The QPointer becomes null once its panel is deleted, so that panel is skipped.
    if (QtChannelPanel* panel = m_panels[static_cast<std::size_t>(n)])
        panel->Render(m_editor->Panel(n), m_c.View.Panels[static_cast<std::size_t>(n)]);
}

void TChannelPanels::Render() {
    for (int n = 0; n < kChannelCount; ++n)
        RenderPanel(n);
}

void TChannelPanels::RefreshAll() {
    m_c.Hooks->RefreshAllChannelPanels(m_c);
    Render();
}

void TChannelPanels::ResetChannelPanels() {
    m_editor->ResetChannelPanels();
    Render();
}

void TChannelPanels::Retranslate() {
    for (QtChannelPanel* panel : m_panels)
        if (panel)
            panel->FillLists(*m_c.Tr);
    m_editor->RetranslateChannelPanels();
    Render();
}

// ---------------------------------------------------------------- events

void TChannelPanels::cbFuncSelect(int index) {
    // The emitting control's tag names the channel.
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n, index] { m_editor->cbFuncSelect(n, index); });
}

void TChannelPanels::cbT1BSelect(int index) {
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n, index] { m_editor->cbT1BSelect(n, index); });
}

void TChannelPanels::cbT2BSelect(int index) {
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n, index] { m_editor->cbT2BSelect(n, index); });
}

void TChannelPanels::seT1Change(int shown) {
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n, shown] { m_editor->seT1Change(n, shown); });
}

void TChannelPanels::seT2Change(int shown) {
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n, shown] { m_editor->seT2Change(n, shown); });
}

void TChannelPanels::btnEClick() {
    const QObject* button = sender();
    const int n = TagOf(button);
    // The input number is the "input" property the panel set on each button when it was built.
    const int input = button ? button->property("input").toInt() : -1;
    if (ValidChannel(n))
        Run([this, n, input] { m_editor->btnEClick(n, input); });
}

void TChannelPanels::lblEClick() {
    const int n = TagOf(sender());
    if (ValidChannel(n))
        Run([this, n] { m_editor->lblEClick(n); });
}

} // namespace klv

/*
 * Builds the clear-module dialog: a port radio group, an output radio group and a housing combo
 * box whose selections form the three-character variant key shown live in a label. Every user
 * change of a group or the combo index refreshes that label. Exec retranslates, clears both result
 * flags, presets port and output from the request while keeping the current housing, runs modally,
 * and on acceptance writes key and flags back. "Modul Loeschen" sets SendKey, "Nur Key setzen"
 * sets KeyOnly as well and then takes the same path, and "Beenden" rejects and leaves the request
 * untouched.
 */
#include "protocol/qt_module_reset_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widget_tags.h"

namespace klv {

namespace {

// A group of radio buttons whose captions are message ids, the first one
// chosen.
QButtonGroup* RadioGroup(QWidget* owner, QBoxLayout* into, const char* name, const char* caption,
                         std::initializer_list<const char*> entries) {
    auto* box = Tagged(new QGroupBox, name, caption);
    auto* layout = new QVBoxLayout(box);
    // The group belongs to owner; buttons get ids 0..n-1 in entry order, and these ids are what
    // checkedId hands to ModuleVariantKey.
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* e : entries) {
        auto* b = new QRadioButton;
        Tag(b, e);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    // With the first button checked, the exclusive group always has a checked id.
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

// Message ids translated in Retranslate; a housing's index here is the digit of the variant key.
constexpr const char* kHousings[] = {"0|Standard (offene Wanne)", "1|22.5mm Schmalgehaeuse"};

} // namespace

TModResetF::TModResetF(const ITranslator& tr, QWidget* parent) : QDialog(parent), m_tr(tr) {
    setObjectName(QStringLiteral("TModResetF"));
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    m_rgCom = RadioGroup(this, choices, "rgCom", "Port", {"Auto", "RS232", "Ethernet", "USB"});
    m_rgOut = RadioGroup(this, choices, "rgOut", "Ausgang", {"Auto", "Halbleiter", "Relais"});
    layout->addLayout(choices);
    auto* typ = new QHBoxLayout;
    typ->addWidget(Tagged(new QLabel, "lblTyp", "Typ"));
    m_cbTyp = Named(new QComboBox, "cbTyp");
    // One empty item per housing; Retranslate fills the texts by index from kHousings, so the
    // combo must never hold more items than kHousings.
    for (std::size_t i = 0; i < std::size(kHousings); ++i)
        m_cbTyp->addItem(QString());
    typ->addWidget(m_cbTyp, 1);
    layout->addLayout(typ);
    m_lblKey = Named(new QLabel, "lblKey");
    layout->addWidget(m_lblKey);

    auto* buttons = new QHBoxLayout;
    auto* clear = Tagged(new QPushButton, "btnClear", "Modul Loeschen");
    auto* key = Tagged(new QPushButton, "btnKey", "Nur Key setzen");
    auto* cancel = Tagged(new QPushButton, "btnCancel", "Beenden");
    for (auto* b : {clear, key, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(key, &QPushButton::clicked, this, [this] { btnKeyClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // idClicked comes only from user clicks, not from setChecked, which is why SetChoices
    // refreshes the label itself.
    for (auto* g : {m_rgCom, m_rgOut})
        connect(g, &QButtonGroup::idClicked, this, [this] { UpdateKeyLabel(); });
    connect(m_cbTyp, &QComboBox::currentIndexChanged, this, [this] { UpdateKeyLabel(); });
    Retranslate();
    UpdateKeyLabel();
}

void TModResetF::Retranslate() {
    setWindowTitle(QString::fromStdString(m_tr.Translate("Urloeschen")));
    TranslateTagged(this, nullptr, m_tr);
    for (int i = 0; i < m_cbTyp->count(); ++i)
        m_cbTyp->setItemText(
            i, QString::fromStdString(m_tr.Translate(kHousings[static_cast<std::size_t>(i)])));
}

std::string TModResetF::Key() const {
    // Example: Ethernet (id 2), Relais (id 2), housing index 1 give "ER1".
    return ModuleVariantKey(m_rgCom->checkedId(), m_rgOut->checkedId(), m_cbTyp->currentIndex());
}

void TModResetF::UpdateKeyLabel() {
    m_lblKey->setText(QStringLiteral("Key: ") + QString::fromStdString(Key()));
}

void TModResetF::SetChoices(int port, int output, int housing) {
    // An unknown id yields no button, so the previous choice stays.
    if (auto* b = m_rgCom->button(port))
        b->setChecked(true);
    if (auto* b = m_rgOut->button(output))
        b->setChecked(true);
    // An out-of-range housing leaves the current index as it is.
    if (housing >= 0 && housing < m_cbTyp->count())
        m_cbTyp->setCurrentIndex(housing);
    UpdateKeyLabel();
}

void TModResetF::btnClearClick() {
    m_sendKey = true;
    accept();
}

void TModResetF::btnKeyClick() {
    m_keyOnly = true;
    // Both flags end up true on this path.
    btnClearClick();
}

void TModResetF::btnCancelClick() {
    reject();
}

bool TModResetF::Exec(TModuleResetRequest& request) {
    // In the language chosen now, whatever it was when the dialog was made.
    Retranslate();
    // Cleared so that flags from an earlier run cannot carry over into this one.
    m_sendKey = false;
    m_keyOnly = false;
    // Passing the combo's own index keeps the housing chosen last time.
    SetChoices(request.PortChoice, request.OutputChoice, m_cbTyp->currentIndex());
    if (exec() != QDialog::Accepted)
        return false;
    request.KeyText = Key();
    request.SendKey = m_sendKey;
    request.KeyOnly = m_keyOnly;
    return true;
}

} // namespace klv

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
QString Tr(const ITranslator& tr, const char* id) {
    return QString::fromStdString(tr.Translate(id));
}

QButtonGroup* RadioGroup(QWidget* owner, QBoxLayout* into, const ITranslator& tr, const char* name,
                         const char* caption, std::initializer_list<const char*> entries) {
    auto* box = Named(new QGroupBox(Tr(tr, caption)), name);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const char* e : entries) {
        auto* b = new QRadioButton(Tr(tr, e));
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}
} // namespace

TModResetF::TModResetF(const ITranslator& tr, QWidget* parent) : QDialog(parent), m_tr(tr) {
    setObjectName(QStringLiteral("TModResetF"));
    setWindowTitle(Tr(tr, "Urloeschen"));
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    m_rgCom = RadioGroup(this, choices, tr, "rgCom", "Port", {"Auto", "RS232", "Ethernet", "USB"});
    m_rgOut = RadioGroup(this, choices, tr, "rgOut", "Ausgang", {"Auto", "Halbleiter", "Relais"});
    layout->addLayout(choices);
    auto* typ = new QHBoxLayout;
    typ->addWidget(new QLabel(Tr(tr, "Typ")));
    m_cbTyp = new QComboBox;
    Named(m_cbTyp, "cbTyp");
    m_cbTyp->addItem(Tr(tr, "0|Standard (offene Wanne)"));
    m_cbTyp->addItem(Tr(tr, "1|22.5mm Schmalgehaeuse"));
    typ->addWidget(m_cbTyp, 1);
    layout->addLayout(typ);
    m_lblKey = new QLabel;
    Named(m_lblKey, "lblKey");
    layout->addWidget(m_lblKey);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(Tr(tr, "Modul Loeschen"));
    Named(clear, "btnClear");
    auto* key = new QPushButton(Tr(tr, "Nur Key setzen"));
    Named(key, "btnKey");
    auto* cancel = new QPushButton(Tr(tr, "Beenden"));
    Named(cancel, "btnCancel");
    for (auto* b : {clear, key, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(key, &QPushButton::clicked, this, [this] { btnKeyClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    for (auto* g : {m_rgCom, m_rgOut})
        connect(g, &QButtonGroup::idClicked, this, [this] { UpdateKeyLabel(); });
    connect(m_cbTyp, &QComboBox::currentIndexChanged, this, [this] { UpdateKeyLabel(); });
    UpdateKeyLabel();
}

std::string TModResetF::Key() const {
    return ModuleVariantKey(m_rgCom->checkedId(), m_rgOut->checkedId(), m_cbTyp->currentIndex());
}

void TModResetF::UpdateKeyLabel() {
    m_lblKey->setText(QStringLiteral("Key: ") + QString::fromStdString(Key()));
}

void TModResetF::SetChoices(int port, int output, int housing) {
    if (auto* b = m_rgCom->button(port))
        b->setChecked(true);
    if (auto* b = m_rgOut->button(output))
        b->setChecked(true);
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
    btnClearClick();
}

void TModResetF::btnCancelClick() {
    reject();
}

bool TModResetF::Exec(TModuleResetRequest& request) {
    m_sendKey = false;
    m_keyOnly = false;
    SetChoices(request.PortChoice, request.OutputChoice, m_cbTyp->currentIndex());
    if (exec() != QDialog::Accepted)
        return false;
    request.KeyText = Key();
    request.SendKey = m_sendKey;
    request.KeyOnly = m_keyOnly;
    return true;
}

} // namespace klv

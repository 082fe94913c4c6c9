// TModResetF, "Urloeschen": clear the module or only set its variant key,
// built from the port, output and housing choices.
#pragma once

#include <QDialog>

#include "protocol/sequences.h"

class QButtonGroup;
class QComboBox;
class QLabel;

namespace klv {

class TModResetF final : public QDialog, public IModuleResetDialog {
    Q_OBJECT
  public:
    TModResetF(const ITranslator& tr, QWidget* parent = nullptr);
    // Port and output start at "Auto"; the housing keeps its last choice.
    bool Exec(TModuleResetRequest& request) override;
    // Sets every text again in the translator's current language.
    void Retranslate();

    // The buttons, for tests: "Modul Loeschen", "Nur Key setzen", "Beenden".
    void btnClearClick();
    void btnKeyClick();
    void btnCancelClick();
    void SetChoices(int port, int output, int housing);
    std::string Key() const;

  private:
    void UpdateKeyLabel();

    const ITranslator& m_tr;
    QButtonGroup* m_rgCom = nullptr;
    QButtonGroup* m_rgOut = nullptr;
    QComboBox* m_cbTyp = nullptr;
    QLabel* m_lblKey = nullptr;
    bool m_sendKey = false;
    bool m_keyOnly = false;
};

} // namespace klv

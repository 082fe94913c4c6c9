// TSplashScreen: shown while the configurator starts. It stays for its
// minimum time and until start-up has completed, whichever is later, and then
// destroys itself. It is never translated.
#pragma once

#include <QTimer>
#include <QWidget>

#include "shell/splash_gate.h"

namespace klv {

class TSplashScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit TSplashScreen(int minimumMs = kSplashMinimumMs, QWidget* parent = nullptr);

    // Start-up has completed (also when it failed).
    void StartupCompleted();
    const TSplashGate& Gate() const { return m_gate; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void waitTimer();

    TSplashGate m_gate;
    QTimer* m_wait;
};

} // namespace klv

#pragma once
// What the automation classes need of the program that serves them: the application's
// lock count, which keeps a copy started for a client alive, and the main dialog an
// automation object attaches to. The application gives itself to its class factory
// as this, and the factory to each object it makes.

class CPelorinDlg;

class AutomationHost {
  public:
    // One more object or server lock held by a client.
    virtual void LockApp() = 0;
    // One less; the last in a copy started for automation ends the program.
    virtual void UnlockApp() = 0;
    // The main dialog while it runs, else null.
    virtual CPelorinDlg* mainDialog() const = 0;

  protected:
    ~AutomationHost() = default;
};

#pragma once
// The class factory of "Pelorin.Application". In a copy started for automation it is
// registered as running for one object only, so every object a client creates is
// served by a copy of its own.

#include <windows.h>

#include <unknwn.h>

#include "standalone/automation_host.h"

class CPelorinClassFactory final : public IClassFactory {
  public:
    // `host` is the program the objects attach to and lock; it outlives the factory.
    explicit CPelorinClassFactory(AutomationHost& host) : host_(host) {}
    CPelorinClassFactory(const CPelorinClassFactory&) = delete;
    CPelorinClassFactory& operator=(const CPelorinClassFactory&) = delete;

    // Lets the system hand client requests to this copy.
    HRESULT RegisterRunning();
    // Withdraws the registration; nothing when not registered.
    void Revoke();

    // IUnknown: the factory lives as long as the program, references do not own it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    AutomationHost& host_;
    DWORD cookie_ = 0;
};

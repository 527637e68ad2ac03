#pragma once
// The automation object a client creates as "Pelorin.Application". It has no methods
// and no properties: holding it keeps the program and its dialog alive. Created by the
// class factory, it attaches to the main dialog and locks the application; the last
// release detaches and unlocks, which ends a copy started for automation.

#include <windows.h>

#include <oaidl.h>

#include "standalone/automation_host.h"
#include "standalone/pelorin_dlg.h"

class CPelorinDlgAutoProxy final : public IDispatch, private CPelorinDlg::Holder {
  public:
    // Starts with one reference, owned by the caller. Locks `host` and attaches to its
    // main dialog, if one runs.
    explicit CPelorinDlgAutoProxy(AutomationHost& host);
    CPelorinDlgAutoProxy(const CPelorinDlgAutoProxy&) = delete;
    CPelorinDlgAutoProxy& operator=(const CPelorinDlgAutoProxy&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: an interface without members.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

    // The dialog this object is attached to; null once the dialog is gone.
    CPelorinDlg* dialog() const { return m_pDialog; }

  private:
    // Only the last Release deletes the object.
    ~CPelorinDlgAutoProxy();

    // CPelorinDlg::Holder
    void DialogGone() override { m_pDialog = nullptr; }

    AutomationHost& host_;
    CPelorinDlg* m_pDialog = nullptr;
    LONG references_ = 1;
};

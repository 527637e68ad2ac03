/*
 * Implements the automation object with no members: interlocked reference counting, an IDispatch
 * that knows no names and no members, and the link to the main dialog. Construction locks the host
 * before attaching to its dialog, and destruction detaches first and unlocks last. If the dialog
 * goes first, it clears the pointer through DialogGone, so the destructor detaches only from a
 * dialog that is still alive.
 */
#include "standalone/pelorin_dlg_auto_proxy.h"

#include "standalone/automation_ids.h"

CPelorinDlgAutoProxy::CPelorinDlgAutoProxy(AutomationHost& host) : host_(host) {
    host_.LockApp();
    m_pDialog = host_.mainDialog();
    // With no main dialog running, the object only holds the application lock.
    if (m_pDialog != nullptr)
        m_pDialog->AttachHolder(this);
}

CPelorinDlgAutoProxy::~CPelorinDlgAutoProxy() {
    if (m_pDialog != nullptr)
        m_pDialog->DetachHolder(this);
    // Last: in a copy started for automation this may end the dialog.
    host_.UnlockApp();
}

HRESULT STDMETHODCALLTYPE CPelorinDlgAutoProxy::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    // All three ids hand out the same IDispatch pointer, and each call adds its own reference.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IPelorin)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CPelorinDlgAutoProxy::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

// Returns the count after the decrement; once it reaches zero the object is deleted and must not
// be touched.
ULONG STDMETHODCALLTYPE CPelorinDlgAutoProxy::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CPelorinDlgAutoProxy::GetTypeInfoCount(UINT* count) {
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPelorinDlgAutoProxy::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE CPelorinDlgAutoProxy::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID,
                                                              DISPID* ids) {
    if (ids != nullptr) {
        // Every requested name is marked unknown, so a client never obtains a member id to pass to
        // Invoke.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE CPelorinDlgAutoProxy::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*,
                                                       VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

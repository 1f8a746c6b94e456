// QVAccessControlPropertySheetPage: the "Access Control" tab (form 2004): the server's
// four access lists as one table of address patterns. The administrator allows or
// blocks a client or manager pattern typed into four octet fields (a pattern the server
// would refuse cannot be added: the reason shows beside the fields), deletes rows and
// restores the defaults; nothing reaches the server before Apply (or Restore Defaults,
// which applies at once).
//
// The page shows the lists as the server holds them now: it reads them whenever it is
// shown, on Refresh, and while shown on every running edge and whenever the panel
// manages another server (the old server's request is cancelled, its lists and the
// changes made to them dropped at once, shown or not, so nothing of one server is ever
// written to another). Every request
// runs off the GUI thread (QVRequestRunner); the state line says while the page waits.
//
// Changes are kept as edits (QVAccessEdit) over the lists last read, never as a copy of
// whole lists: a refresh shows the server's lists with the edits not yet applied made
// again on top of them. Apply first reads the four lists again; when they are what the
// page last read, it writes, in the same request, only the lists the edits change. When
// another manager changed them, nothing is written: the page shows the server's lists
// with the edits on top and asks; Yes applies those (read and compared once more).
//
// A list that could not be read is unknown: none of its rows is shown, the state line
// says which and why, and Apply, Restore Defaults and the buttons that add or delete
// rows of its kind stay greyed until a read succeeds. Failures are said once in an alert
// naming the action, with the reason, and on standard error. Rows of "127.0.0.1" come
// only from the server. GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVAccessAddressFields.h"
#include "Projects/ControlPanel/QVAccessTable.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/TOwnedPtr.h"

#include <memory>
#include <vector>

class EditControl;
class QVControlPanelApp;
class TableViewControl;

class QVAccessControlPropertySheetPage : public PropertySheetPageForModelessWindow,
                                         public EditControlCallback,
                                         public TableViewControlCallback,
                                         public QVServerStateChangedCallback
{
public:
    enum : int
    {
        IDC_ACCESS_CONTROL_TABLE = 1044,
        IDC_RESTORE_BUTTON = 1046,
        IDC_DELETE_ITEM_BUTTON = 1047,
        IDC_IP1_EDIT = 1048,
        IDC_IP2_EDIT = 1049,
        IDC_IP3_EDIT = 1050,
        IDC_IP4_EDIT = 1051,
        IDC_DOT1_STATIC_2 = 1052,
        IDC_DOT2_STATIC_3 = 1053,
        IDC_DOT3_STATIC_4 = 1054,
        IDC_CLIENT_STATIC_2 = 1055,
        IDC_MANAGER_STATIC_2 = 1056,
        IDC_BLOCK_CLIENT_BUTTON = 1057,
        IDC_BLOCK_MANAGER_BUTTON = 1058,
        IDC_ALLOW_CLIENT_BUTTON = 1060,
        IDC_ALLOW_MANAGER_BUTTON = 1064,
        IDC_APPLY_ACCESS_CONTROL_BUTTON = 1081,
        IDC_PATTERN_REASON_STATIC = 1110,
        IDC_ACCESS_STATE_STATIC = 1111,
        IDC_REFRESH_ACCESS_BUTTON = 1112,
    };
    // The table's columns.
    enum : int
    {
        COLUMN_ADDRESS = 2000,
        COLUMN_TYPE = 2001,
        COLUMN_BLOCKED = 2002,
    };
    static constexpr int kOctetFieldCount = 4;
    // The server's lists: allowed and blocked clients, allowed and blocked managers.
    static constexpr int kListCount = 4;

    // The application and the sheet are not owned and outlive the page.
    QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);
    ~QVAccessControlPropertySheetPage() override;

    // Makes the octet fields and the table with its columns; the page reads the lists
    // once it is shown.
    void OnInitPage(GuiWindow* sheetWindow) override;
    // Reads the lists again.
    void OnPageShown() override;
    // The push buttons; false for any other id.
    bool OnCommandId(int id) override;
    // Before the page is made only the flag is kept; running reads the lists again
    // while the page is shown (a page not shown reads when it is).
    void OnServerStateChanged(bool running) override;
    // Cancels the old server's request, drops its lists and the edits made to them, and
    // reads the new server's (when shown, else once it is).
    void OnManagedServerChanged() override;
    void OnTextChanged(EditControl* edit) override;
    bool GetItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) override;
    void OnSelectionChanged(TableViewControl* table) override;

    // The octet fields as read now; an octet field not made yet is invalid.
    QVAddressField GetAddressField(int index);
    // The fields form a pattern the server takes (the protocol's rule for settable
    // patterns, QuorvisSettings::AddressPatternProblem, beside the fields' own).
    bool IsAddressValid();
    // The fields joined by "." (see MakeAddressPattern).
    Kel::String GetAddressPattern();
    // Why the typed fields form no pattern the server takes, as the protocol says it;
    // empty when they do, or when nothing is typed.
    Kel::String GetPatternProblem();

    // Turns the pattern's row of that kind over, or appends one; "127.0.0.1" is ignored.
    void AddClientEntry(const Kel::String& pattern, bool allow);
    void AddManagerEntry(const Kel::String& pattern, bool allow);
    // Every selected row but those of "127.0.0.1".
    void DeleteSelected();
    // Asks first; on Yes keeps only the protected rows and applies at once.
    void RestoreDefaults();
    // Starts the apply (see above) when every list is known and no request runs; the
    // lists the edits change are written in the order read, stopping at the first the
    // server does not take: its reason is shown and the edits stay to be applied.
    void Apply();
    // Starts reading the four lists when connected, made and managing a server; asked
    // while a read runs, it reads once more after it.
    void RefreshFromServer();
    void UpdateControls();

    // Edits are waiting to be applied.
    bool IsModified() const { return !m_Edits.empty(); }
    // The last read got all four lists.
    bool IsLoaded() const;
    // A read or an apply runs.
    bool IsBusy() const { return m_Runner.IsBusy(); }
    const QVAccessTable& GetTable() const { return m_Table; }

private:
    struct ReadResult;
    struct ApplyResult;
    // What the page knows of one of the server's lists.
    struct ListStatus
    {
        bool known = false;
        // Why it is not known; empty before the first read.
        Kel::String reason;
    };

    void AddEntry(const Kel::String& pattern, int kind, bool allow);
    bool HasDeletableSelection();
    bool KindKnown(int kind) const;
    // The sheet shows this page now.
    bool IsCurrentPage();
    bool IsManagingServer(const QVServerAddress& server) const;
    // The lists of the read, known up to its first failure; true when the table changed.
    bool TakeRead(const ReadResult& read);
    void OnRead(const std::shared_ptr<ReadResult>& read, const QVServerAddress& server);
    // written: the lists the apply meant to write; editsSent: the edits they carry.
    void OnApplied(const ApplyResult& result, const QVServerAddress& server, const QVAccessLists& written,
                   size_t editsSent);
    void FinishApply(const ApplyResult& result, const QVServerAddress& server, const QVAccessLists& written,
                     size_t editsSent);
    // A read asked for while another request ran.
    void ReadAgainIfAsked();
    // The table again from the lists last read and the edits, and the view from it.
    void Rebuild();
    void FillView();
    Kel::String StateText() const;
    // Standard error and an alert, unless the same failure was said last.
    void SayFailure(const Kel::String& text);

    // Declared first so they go last, field 4 before field 1.
    TOwnedPtr<EditControl> m_OctetFields[kOctetFieldCount];
    TOwnedPtr<TableViewControl> m_TableView;
    QVControlPanelApp* m_Application;
    // The table shown: the lists last read with the edits made on them.
    QVAccessTable m_Table;
    // The lists as last read, in the order read; an unknown one is empty.
    QVAccessLists m_ServerLists;
    ListStatus m_ListStatus[kListCount];
    // The changes not yet taken by the server, in the order made.
    std::vector<QVAccessEdit> m_Edits;
    bool m_Connected;
    bool m_Initialised;
    bool m_Reading;
    bool m_ReadAgain;
    bool m_Applying;
    // The failure said last, not said again until something succeeds.
    Kel::String m_LastFailure;
    // Last, so that it goes first: no done of its requests runs on a half-gone page.
    QVRequestRunner m_Runner;
};

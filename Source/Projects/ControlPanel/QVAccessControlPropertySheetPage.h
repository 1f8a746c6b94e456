// QVAccessControlPropertySheetPage: the "Access Control" tab (form 2004): the server's
// four access lists as one table of address patterns. The administrator allows or
// blocks a client or manager pattern typed into four octet fields (a pattern the server
// would refuse cannot be added: the reason shows beside the fields), deletes rows and
// restores the defaults; nothing reaches the server before Apply (or Restore Defaults,
// which applies at once). The table is read again on every running edge.
//
// The rows count as loaded only after a refresh read all four lists: until then the
// buttons that would change or send the lists stay greyed, so a partly read table can
// never overwrite the server's lists. Rows of "127.0.0.1" come only from the server.
// GUI thread only.
#pragma once

#include "Gui/Controls/EditControlCallback.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Projects/ControlPanel/QVAccessAddressFields.h"
#include "Projects/ControlPanel/QVAccessTable.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Utils/TOwnedPtr.h"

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
    };
    // The table's columns.
    enum : int
    {
        COLUMN_ADDRESS = 2000,
        COLUMN_TYPE = 2001,
        COLUMN_BLOCKED = 2002,
    };
    static constexpr int kOctetFieldCount = 4;

    // The application and the sheet are not owned and outlive the page.
    QVAccessControlPropertySheetPage(QVControlPanelApp* application, int formId, TabsPropertySheetWindow* sheet,
                                     const Kel::String& title);
    ~QVAccessControlPropertySheetPage() override;

    // Makes the octet fields and the table with its columns, then refreshes.
    void OnInitPage(GuiWindow* sheetWindow) override;
    // Rows not loaded are read again each time the page is shown.
    void OnPageShown() override;
    // The push buttons; false for any other id.
    bool OnCommandId(int id) override;
    // Before the page is made only the flag is kept; running refreshes.
    void OnServerStateChanged(bool running) override;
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
    // Sends the four lists, stopping at the first the server does not take: that one's
    // text is shown and the page stays modified.
    void Apply();
    // Reads the four lists when connected, made and managing a server; a failed read
    // keeps the rows shown, marks them not loaded and says so once.
    void RefreshFromServer();
    void UpdateControls();

    bool IsModified() const { return m_Modified; }
    bool IsLoaded() const { return m_Loaded; }
    const QVAccessTable& GetTable() const { return m_Table; }

private:
    void AddEntry(const Kel::String& pattern, int kind, bool allow);
    bool HasDeletableSelection();
    void FillView();

    // Declared first so they go last, field 4 before field 1.
    TOwnedPtr<EditControl> m_OctetFields[kOctetFieldCount];
    TOwnedPtr<TableViewControl> m_TableView;
    QVControlPanelApp* m_Application;
    QVAccessTable m_Table;
    bool m_Modified;
    bool m_Connected;
    bool m_Initialised;
    // The last refresh read all four lists.
    bool m_Loaded;
};

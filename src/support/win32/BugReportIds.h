#pragma once
// The bug-report window's template (BugReport.rc) and its controls.

#define IDD_BUG_REPORT 300
#define IDC_BUG_REPORT_INTRO 1301
#define IDC_BUG_REPORT_TEXT 1302
#define IDC_BUG_REPORT_COPY 1303
#define IDC_BUG_REPORT_CONTACT 1304

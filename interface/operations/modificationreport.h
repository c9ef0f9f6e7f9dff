#pragma once
// Changing an opened archive in the main program's words: a removal's failures, and an
// addition's labels, bar positions and failures on its progress window.
#include <string>
#include <vector>

#include "operations/changereport.h"

// Said once a removal has changed the archive.
constexpr char ARCHIVE_MODIFIED_TEXT[] = "Archive has been successfully Modified";
void SayArchiveModified(UiHost& ui);

class RemovalReport : public ChangeReport {
public:
    using ChangeReport::ChangeReport;

private:
    bool OwnFailure(const OperationFailure& failure) override;
};

class AdditionReport : public RowsReport {
public:
    // rows: as the addition asks them; mostRows: what the archive holds; progress: as RowsReport, never nullptr.
    AdditionReport(UiHost& ui, ChangeTarget target, const std::vector<ArchiveRow>& rows, int mostRows,
                   CProgressModel& progress);

    void RowStage(int row, ::RowStage stage) override;
    void RowAccepted(int row) override;

private:
    void Show(ChangeStep step) override;
    bool OwnFailure(const OperationFailure& failure) override;
    std::string RowFailurePrefix(int row) override;

    const std::vector<ArchiveRow>& rows_;
    const int mostRows_;
    const int count_;
};

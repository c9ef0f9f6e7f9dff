#pragma once
// A creation in the main program's words on its progress window: the labels and bar
// positions of each step, and the failures of its own steps.
#include <string>
#include <vector>

#include "operations/changereport.h"

class CPayloadArchive;

// Said when the person stopped a creation or an addition, and when an empty pass phrase
// was offered for a new archive.
void SayProcessCancelled(UiHost& ui);
void SayExecutionCancelled(UiHost& ui);
void SayEmptyPassPhraseRefused(UiHost& ui);
// Said when the rows and the front-end's list disagree.
void SayInternalError(UiHost& ui);

class CreationReport : public RowsReport {
public:
    // rowPaths: each row's file as the messages name it; archive: what the write knows of
    // the archive being written (for its failure text); progress: as RowsReport, never
    // nullptr (a check before the run passes a model nobody shows).
    CreationReport(UiHost& ui, std::string archivePath, std::vector<std::string> rowPaths, int mostRows,
                   const CPayloadArchive& archive, CProgressModel& progress);

    void RowStage(int row, ::RowStage stage) override;
    void RowAccepted(int row) override;
    void DestroyingOriginal(const std::string& path) override;
    void Original(const OriginalOutcome& outcome) override;
    WorkFolderProgress* Clearing() override { return &clearing_; }

private:
    void Show(ChangeStep step) override;
    bool OwnFailure(const OperationFailure& failure) override;
    std::string RowFailurePrefix(int row) override;

    const std::vector<std::string> rowPaths_;
    const int mostRows_;
    const CPayloadArchive& archive_;
    const int rows_;
    ProgressClearing clearing_;
};

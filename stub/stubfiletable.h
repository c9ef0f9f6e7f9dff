#pragma once
// The list of the archive's files: three columns (name with its picture, size, path),
// whole-row selection, several rows at once.
#include <FL/Fl_Table_Row.H>

#include <vector>

#include "stub/selfdecryptordlg.h"

class StubFileTable : public Fl_Table_Row {
public:
    StubFileTable(int x, int y, int w, int h, const std::vector<StubRow>& items);
    std::vector<int> SelectedRows();
    // Column widths from the header texts (at least the given minimum for the name), the
    // last column filling the rest.
    void FitColumns();

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;
    void resize(int x, int y, int w, int h) override;

private:
    const std::vector<StubRow>& items_;
};

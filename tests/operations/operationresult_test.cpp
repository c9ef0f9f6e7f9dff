/*
 * Checks Worse on every ordered pair of results: severity runs Done, Partly, Failed,
 * WrongPassPhrase, BadArchive, Cancelled, and Worse must return the later of the two.
 */
#include <gtest/gtest.h>

#include "operations/operationresult.h"

TEST(OperationResult, TheWorseOfTwoFollowsTheOrderOfSeverity) {
    const OperationResult order[] = {OperationResult::Done,           OperationResult::Partly,
                                     OperationResult::Failed,         OperationResult::WrongPassPhrase,
                                     OperationResult::BadArchive,     OperationResult::Cancelled};
    for (size_t i = 0; i < std::size(order); ++i)
        for (size_t j = 0; j < std::size(order); ++j)
            EXPECT_EQ(Worse(order[i], order[j]), order[std::max(i, j)])
                << ResultName(order[i]) << " vs " << ResultName(order[j]);
}

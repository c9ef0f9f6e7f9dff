#include "operations/verify.h"

OperationResult VerifyArchive(const std::string& archivePath, CEngineBindings& engine, OpenCallback& callback) {
    CPayloadArchive archive;
    OpenRequest request;
    request.archivePath = archivePath;
    request.askPassPhrase = false;
    return OpenArchive(request, engine, archive, callback).result;
}

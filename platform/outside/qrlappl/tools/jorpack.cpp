// jorpack: builds an application file from its description, or writes the description of an
// application file (--dump). See docs/application-format.md.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/application_text.h"
#include "platform/outside/qrlappl/tools/data_records.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"

using namespace merok::qrlappl;

namespace {

// Turns a text description into an application container, or with --dump prints a container's
// description to standard output. main starts the container library, makes one record codec and
// passes it to Pack or Dump, whose result becomes the exit code. Pack parses the whole description
// before it creates the container, so text that fails to parse leaves the target path untouched.
// Messages go to standard error, which keeps a redirected dump free of them.
int Usage() {
    std::cerr << "usage: jorpack DESCRIPTION APPLICATION\n"
                 "       jorpack --dump APPLICATION\n";
    return 2;
}

int Dump(const std::string& path, const DataRecordCodec& codec) {
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    if (!c) {
        std::cerr << "jorpack: " << path << " is not an application file\n";
        return 1;
    }
    int rc = 0;
    try {
        std::cout << DumpDescription(ReadApplication(c), &codec);
    } catch (const ImageError& e) {
        std::cerr << "jorpack: " << path << ": " << e.what() << "\n";
        // Kept in rc instead of returned, so that the container is closed after a failed read too.
        rc = 1;
    }
    CONTAINERCLOSE(c, 1);
    return rc;
}

int Pack(const std::string& description, const std::string& path, const DataRecordCodec& codec) {
    std::ifstream in(description, std::ios::binary);
    if (!in) {
        std::cerr << "jorpack: " << description << " cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    ApplicationImage image;
    try {
        image = ParseDescription(text.str(), &codec);
    } catch (const ImageError& e) {
        std::cerr << "jorpack: " << description << ": " << e.what() << "\n";
        return 1;
    }
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    if (!c) {
        std::cerr << "jorpack: " << path << " cannot be created\n";
        return 1;
    }
    if (!WriteApplication(c, image)) {
        CONTAINERABORT(c);
        std::cerr << "jorpack: " << path << " cannot be written\n";
        return 1;
    }
    // Success is read from the low byte alone, and a container that was written still counts as
    // failed until this close succeeds.
    if (!(CONTAINERCLOSE(c, 0) & 0xFF)) {
        std::cerr << "jorpack: " << path << " cannot be saved\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    QLUSEDEFAULTHEAP("Default");
    if (!(CONTAINERINIT() & 0xFF)) {
        std::cerr << "jorpack: the container library cannot be started\n";
        return 1;
    }
    const std::string first = argv[1];
    int rc = 0;
    {
        // The inner scope destroys the codec, which holds a scratch container, before
        // CONTAINERTERM ends the library it depends on.
        const GridRecordCodec codec;
        rc = first == "--dump" ? Dump(argv[2], codec) : Pack(first, argv[2], codec);
    }
    CONTAINERTERM();
    return rc;
}

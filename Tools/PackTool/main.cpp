// quillon-pak: builds and lists ".pak" archives.
//
//   quillon-pak create OUT.pak DIR   packs every file below DIR by its path
//                                    relative to DIR ("/" between folders)
//   quillon-pak list PAK             prints "name size", one entry a line
//
// Exits with 0 on success, 1 with a message on standard error otherwise.
#include "PackTool/PackWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: quillon-pak create OUT.pak DIR\n"
                         "       quillon-pak list PAK\n");
    return 1;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "quillon-pak: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    std::string error;

    if (command == "create" && argc == 4)
    {
        velmar::PackWriter writer;
        if (!writer.AddFolder(argv[3], error, argv[2]) || !writer.Write(argv[2], error))
            return Fail(error);
        return 0;
    }
    if (command == "list" && argc == 3)
    {
        std::vector<velmar::PackRecord> records;
        if (!velmar::PackWriter::ReadTable(argv[2], records, error))
            return Fail(error);
        for (const velmar::PackRecord& record : records)
            std::printf("%s %u\n", record.name.c_str(), record.size);
        return 0;
    }
    return Usage();
}

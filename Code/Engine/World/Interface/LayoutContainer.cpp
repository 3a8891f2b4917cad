// LayoutContainer: reading layout files (see LayoutContainer.h).
#include "World/Interface/LayoutContainer.h"

#include "Foundation/LogFile.h"
#include "World/NamedBlockFile.h"

namespace velmar
{

bool LayoutContainer::Load(const String& name)
{
    const String path = String("Layouts/") + name + ".txt";
    LogLine("Loading layout file %s\r\n", path.GetText());
    // The file object keeps both callbacks, and the second captures path by reference. That holds
    // because Read runs before this function returns; a file object kept longer would be left with
    // a dangling path.
    const NamedBlockFile file{"LayoutContainer", "Layout",
                              [this](const String& layoutName) { return Exists(layoutName); },
                              [this, &path](const String& layoutName, const ScriptNode& line) {
                                  Layout* layout = Create(layoutName, String());
                                  if (layout == nullptr)
                                  {
                                      return false;
                                  }
                                  layout->SetFilePath(path);
                                  if (!layout->Load(path, line))
                                  {
                                      // The layout is created before its block is read, so a
                                      // failure can leave it with only part of its element tree.
                                      // It is released here so that the partial tree does not stay
                                      // behind under its name.
                                      Release(layout);
                                      return false;
                                  }
                                  return true;
                              }};
    return file.Read(path);
}

} // namespace velmar

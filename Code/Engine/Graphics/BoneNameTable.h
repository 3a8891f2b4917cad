// BoneNameTable: the fixed names of the skeleton bones that skeletal
// animation knows, by index.
//
// A model's bones and a clip's tracks never meet by name at run time: each
// side is mapped through this table once (the model when its skeleton is set
// up, the clip when it is loaded), so one clip plays on every model whose
// skeleton uses these names. The indices are part of that contract and never
// change; names compare case-sensitively and whole.
#pragma once

#include <cstddef>

namespace velmar
{

class BoneNameTable
{
public:
    static constexpr int Count = 41;
    // "Bip01_Head", the bone the head look-at turns.
    static constexpr int Head = 13;

    // The name at index (0 to Count - 1), else null.
    static const char* GetName(int index);
};

// The table index of the name, or -1 when the table has no such name.
int GetBoneNameIndex(const char* name);

} // namespace velmar

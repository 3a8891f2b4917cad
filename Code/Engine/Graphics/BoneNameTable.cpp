// BoneNameTable: the names and their lookup. See BoneNameTable.h.
#include "Graphics/BoneNameTable.h"

#include <cstring>

namespace velmar
{

namespace
{

// In index order.
const char* const BoneNames[] = {
    "Bip01",
    "Bip01_Pelvis",
    "Bip01_Spine",
    "Bip01_Spine1",
    "Bip01_L_Thigh",
    "Bip01_R_Thigh",
    "Bip01_R_Calf",
    "Bip01_R_Foot",
    "Bip01_R_Toe0",
    "Bip01_L_Calf",
    "Bip01_L_Foot",
    "Bip01_L_Toe0",
    "Bip01_Neck",
    "Bip01_Head",
    "Bip01_L_Clavicle",
    "Bip01_R_Clavicle",
    "Bip01_R_UpperArm",
    "Bip01_R_Forearm",
    "Bip01_R_Hand",
    "Bip01_R_Finger0",
    "Bip01_R_Finger1",
    "Bip01_R_Finger2",
    "Bip01_L_UpperArm",
    "Bip01_L_Forearm",
    "Bip01_L_Hand",
    "Bip01_L_Finger0",
    "Bip01_L_Finger1",
    "Bip01_L_Finger2",
    "Bip01_HeadNub",
    "Bip01_Head_R_Eye",
    "Bip01_Head_Jaw",
    "Bip01_Head_L_Eye",
    "Bip01_Head_L_Eyebrow",
    "Bip01_Head_L_Eyelid",
    "Bip01_Head_R_Eyelid",
    "Bip01_Head_R_Eyebrow",
    "Jaw_Pivot",
    "Bip01_Head_Cheek_Left",
    "Bip01_Head_Cheek_Right",
    "Bip01_Head_Upper_Lip",
    "Bip01_Head_Lower_Lip",
};
// The compiler sizes the array from its initialisers, so adding or dropping a name without
// changing Count stops the build here. The order is not checked: Head = 13 relies on "Bip01_Head"
// staying the fourteenth entry.
static_assert(sizeof(BoneNames) / sizeof(BoneNames[0]) == BoneNameTable::Count, "one name per table index");

} // namespace

const char* BoneNameTable::GetName(int index)
{
    return index >= 0 && index < Count ? BoneNames[index] : nullptr;
}

// Scans the table from the start and compares whole strings, so "Bip01_Head" gives 13,
// "Bip01_Head_Jaw" gives 30 and "bip01_head" gives -1. A caller must test for -1 before using the
// result as an array index.
int GetBoneNameIndex(const char* name)
{
    // strcmp needs two real strings, so null is answered as an unknown name.
    if (name == nullptr)
    {
        return -1;
    }
    for (int index = 0; index < BoneNameTable::Count; ++index)
    {
        if (std::strcmp(BoneNames[index], name) == 0)
        {
            return index;
        }
    }
    return -1;
}

} // namespace velmar

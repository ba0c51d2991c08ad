// Private helpers shared by the instance files.
#pragma once
#include "gfx/scene/instance.h"

void _InstanceCompose(ModelInstance* inst);                // world matrix from its three parts
ModelInstance* _InstanceParent(const ModelInstance* inst); // the live parent, or null
// The parent's poses and joint that an attached skeleton roots on, or null and -1.
const JointPose* _InstanceParentPoses(const ModelInstance* inst, int* joint);
bool _InstanceJointOk(const ModelInstance* inst, int joint); // a joint it has a pose for

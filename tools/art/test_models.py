# The small models the engine's tests load: a skinned two-bone arm with two clips, and a static
# crate. Run headless:
#   blender -b --factory-startup --python tools/art/test_models.py
# Writes tests/data/models/arm.glb and tests/data/models/crate.glb. Skin weights follow the
# script's own rule (by height along the arm), so the same script always gives the same files.
import math
import os

import bpy

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "tests", "data", "models")

UPPER = 1.0   # shoulder to elbow, metres
LOWER = 1.0   # elbow to wrist
HAND = 0.3    # wrist to fingertip
HALF = 0.15   # half the arm's thickness


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 30
    bpy.context.scene.frame_start = 0


def add_colors(mesh, color_of):
    # One colour per vertex, from its position. Per-vertex (POINT) colours: Blender 3.4's glTF
    # exporter reads per-corner colours by vertex index and scrambles them.
    layer = mesh.color_attributes.new("Col", "BYTE_COLOR", "POINT")
    for v in mesh.vertices:
        layer.data[v.index].color = color_of(v.co)


def prism(rings, half):
    """A square tube along Blender's +Z (the exported +Y) through the given heights, capped."""
    verts, faces = [], []
    for z in rings:
        verts += [(-half, -half, z), (half, -half, z), (half, half, z), (-half, half, z)]
    for r in range(len(rings) - 1):
        a, b = r * 4, (r + 1) * 4
        for k in range(4):
            k2 = (k + 1) % 4
            faces.append((a + k, a + k2, b + k2, b + k))
    faces.append((3, 2, 1, 0))
    top = (len(rings) - 1) * 4
    faces.append((top, top + 1, top + 2, top + 3))
    return verts, faces


def material(name, rgba):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = rgba
    return m


def make_arm():
    clear()
    arm_data = bpy.data.armatures.new("ArmRig")
    rig = bpy.data.objects.new("ArmRig", arm_data)
    bpy.context.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    bones = {}
    prev = None
    z = 0.0
    for name, length in (("upper", UPPER), ("lower", LOWER), ("hand", HAND)):
        b = arm_data.edit_bones.new(name)
        b.head = (0, 0, z)
        b.tail = (0, 0, z + length)
        if prev:
            b.parent = prev
            b.use_connect = True
        bones[name] = b
        prev = b
        z += length
    bpy.ops.object.mode_set(mode="OBJECT")

    rings = [0.0, 0.25, 0.5, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 1.9, 2.0, 2.15, 2.3]
    verts, faces = prism(rings, HALF)
    mesh = bpy.data.meshes.new("Arm")
    mesh.from_pydata(verts, [], faces)
    mesh.update()

    def color_of(v):
        if v.z < UPPER:
            return (0.9, 0.35, 0.2, 1.0)
        if v.z < UPPER + LOWER:
            return (0.25, 0.55, 0.95, 1.0)
        return (0.95, 0.85, 0.3, 1.0)

    add_colors(mesh, color_of)
    mesh.materials.append(material("ArmSkin", (1, 1, 1, 1)))
    body = bpy.data.objects.new("Arm", mesh)
    bpy.context.collection.objects.link(body)
    body.parent = rig
    mod = body.modifiers.new("Rig", "ARMATURE")
    mod.object = rig

    # Weights by height: one bone along each segment, blended over 0.1 m around each joint.
    groups = {n: body.vertex_groups.new(name=n) for n in ("upper", "lower", "hand")}
    joints = ((UPPER, "upper", "lower"), (UPPER + LOWER, "lower", "hand"))
    for v in mesh.vertices:
        weights = {}
        for at, below, above in joints:
            if abs(v.co.z - at) <= 0.1 + 1e-6:
                t = (v.co.z - (at - 0.1)) / 0.2
                weights = {below: 1 - t, above: t}
                break
        if not weights:
            weights = {"upper": 1.0} if v.co.z < UPPER else {"lower": 1.0} if v.co.z < UPPER + LOWER else {"hand": 1.0}
        for name, w in weights.items():
            if w > 0:
                groups[name].add([v.index], w, "REPLACE")

    # Two clips, each an action on its own track so each exports as one animation.
    rig.animation_data_create()
    pose = rig.pose.bones
    for pb in pose:
        pb.rotation_mode = "QUATERNION"

    def key(frame, angles):
        for name, (axis, deg) in angles.items():
            pb = pose[name]
            pb.rotation_quaternion = axis_angle(axis, deg)
            pb.keyframe_insert("rotation_quaternion", frame=frame)

    def clip(name, keys):
        action = bpy.data.actions.new(name)
        rig.animation_data.action = action
        for pb in pose:
            pb.rotation_quaternion = (1, 0, 0, 0)
        for frame, angles in keys:
            key(frame, angles)
        track = rig.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, 0, action)
        rig.animation_data.action = None

    x = (1, 0, 0)
    # Wave: the elbow bends 0 -> 90 -> 0 degrees over one second (30 frames), looping.
    clip("Wave", [(0, {"upper": (x, 0), "lower": (x, 0)}), (15, {"upper": (x, 0), "lower": (x, 90)}),
                  (30, {"upper": (x, 0), "lower": (x, 0)})])
    # Raise: the shoulder turns 0 -> 60 degrees over half a second and holds.
    clip("Raise", [(0, {"upper": (x, 0), "lower": (x, 0)}), (15, {"upper": (x, 60), "lower": (x, 0)})])

    export(os.path.join(OUT, "arm.glb"), animations=True)


def axis_angle(axis, deg):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def make_crate():
    clear()
    verts, faces = prism([0.0, 1.0], 0.5)
    mesh = bpy.data.meshes.new("Crate")
    mesh.from_pydata(verts, [], faces)
    mesh.update()
    add_colors(mesh, lambda v: (0.8, 0.55, 0.25, 1.0) if v.z > 0.5 else (0.55, 0.35, 0.15, 1.0))
    mesh.materials.append(material("Wood", (1.0, 0.9, 0.8, 1.0)))
    obj = bpy.data.objects.new("Crate", mesh)
    bpy.context.collection.objects.link(obj)
    export(os.path.join(OUT, "crate.glb"), animations=False)


def export(path, animations):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_colors=True,
        export_normals=True,
        export_texcoords=True,
        export_skins=animations,
        export_animations=animations,
        export_nla_strips=True,
        export_force_sampling=True,
        export_def_bones=True,
        export_extras=False,
        export_cameras=False,
        export_lights=False,
    )


make_arm()
make_crate()
